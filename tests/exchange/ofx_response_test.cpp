/*
 * Drives COfxClient's three reply parsers (profile, account info and statement) over canned OFX
 * SGML replies held in a read-only memory stream, and writes each handler callback down as one
 * line of text. String helpers build the replies: Reply adds the fixed header and the OFX element,
 * SignOn puts a sign-on block with a chosen status code in front, and each walk has its own
 * builder for its message set. RunWalk picks the parser and collects the client's last error code
 * and text. RunCases then compares the recorded events, the ok flag, the error code and the error
 * text with each case. Further tests cover a handler stopping the walk, cancelling through
 * progress, where the header ends, encoding, and agreement with ofxdump when it is installed.
 */
#include "exchange/ofx_response.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "exchange/ofx_client.h"
#include "exchange/stream_memory.h"
#include "model/ofx_datetime.h"
#include "support/test_env.h"

namespace tallowmere::exchange {
namespace {

// A version 102 SGML header whose last line is followed by an empty line (the closing \r\n\r\n);
// the header tests treat that empty line as one of the ways the body start is found.
constexpr const char* kHeader =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";

// Puts the same code into both CODE and MESSAGE, so a rejected sign-on can be checked as error
// 15500 with text "Sign-on said 15500". SEVERITY is ERROR even for code 0, yet the cases with code
// 0 succeed, so the walks judge by CODE. The set argument lets a case use SIGNONMSGSRSV2, and the
// closing tag uses the same name.
std::string SignOn(const std::string& code = "0", const std::string& set = "SIGNONMSGSRSV1") {
    return "<" + set + "><SONRS><STATUS><CODE>" + code + "<SEVERITY>ERROR<MESSAGE>Sign-on said " +
           code + "</STATUS><DTSERVER>20240110120000<LANGUAGE>ENG</SONRS></" + set + ">";
}

// Every whole reply is the header, then <OFX>, the body and </OFX>, with nothing before the
// header.
std::string Reply(const std::string& body) {
    return std::string(kHeader) + "<OFX>" + body + "</OFX>\r\n";
}

// Every event as one line of text, so a case states the whole expected story.
class Recorder : public COfxClient::MGetProfileEventHandler,
                 public COfxClient::MGetAccountInfoEventHandler,
                 public COfxClient::MGetStatementEventHandler {
  public:
    // One entry per callback, in the order the parser made the calls; cases compare the whole
    // vector, so order and count both matter.
    std::vector<std::string> events;
    // The event with this index (0-based) answers stopCode.
    int stopAt = -1;
    // Returned only by the event whose index equals stopAt; every other event returns 0, and the
    // cases show that the walk goes on after a 0.
    std::int32_t stopCode = 0;
    // The progress call with this number (1-based) cancels.
    int cancelAtProgress = -1;
    // Counts every Progress call, starting at 1 after the increment, and is compared with
    // cancelAtProgress.
    int progressCalls = 0;

    // Returns false only on the call whose number equals cancelAtProgress. With the default of -1
    // the count, which starts at 1, does not match, so no cancel happens.
    bool Progress(int) override { return ++progressCalls != cancelAtProgress; }

    // The cases expect the PROFRS element exactly as it was sent, with entities such as &amp; left
    // undecoded.
    std::int32_t OnProfile(std::string_view text) override {
        return Record("profile " + std::string(text));
    }
    // A reply with CLIENTUIDREQ set to Y is expected to arrive here as value 1, after the profile
    // event.
    std::int32_t OnClientUidRequired(int value) override {
        return Record("clientuid " + std::to_string(value));
    }
    std::int32_t OnBankAccount(std::string_view bank, std::string_view account,
                               std::string_view type) override {
        // Bank id, account id and account type, separated by single spaces, e.g. "bank 021000021
        // 111 CHECKING".
        return Record("bank " + std::string(bank) + " " + std::string(account) + " " +
                      std::string(type));
    }
    std::int32_t OnCreditCardAccount(std::string_view account) override {
        return Record("card " + std::string(account));
    }
    std::int32_t OnStatementAccount(std::string_view account) override {
        return Record("account " + std::string(account));
    }
    std::int32_t OnStatementTransaction(std::string_view date, std::string_view amount,
                                        std::string_view type,
                                        std::optional<std::string_view> checkNumber,
                                        std::string_view name, std::optional<std::string_view> memo,
                                        std::string_view fitId) override {
        // Fields are joined with '|', and an absent check number or memo is shown as "-", so
        // "absent" reads differently from "empty". Example: "trn 20240105|-25.00|DEBIT|-|Corner
        // Shop|Groceries|A1".
        return Record(
            "trn " + std::string(date) + "|" + std::string(amount) + "|" + std::string(type) + "|" +
            (checkNumber ? std::string(*checkNumber) : std::string("-")) + "|" + std::string(name) +
            "|" + (memo ? std::string(*memo) : std::string("-")) + "|" + std::string(fitId));
    }
    std::int32_t OnStatementEnd(std::string_view end) override {
        return Record("end " + std::string(end));
    }
    std::int32_t OnLedgerBalance(std::string_view amount) override {
        return Record("balance " + std::string(amount));
    }

  private:
    // Stores the event, then compares its 0-based index (the size after the push, minus 1) with
    // stopAt. With stopAt 0, the first event answers stopCode and all later events answer 0.
    std::int32_t Record(std::string event) {
        events.push_back(std::move(event));
        return static_cast<int>(events.size()) - 1 == stopAt ? stopCode : 0;
    }
};

// What a walk leaves behind: the parse result, plus the client's last error code and text, read
// right after the parse returns.
struct Outcome {
    bool ok;
    std::int32_t error;
    std::string errorText;
};

// Selects which of the three parse methods RunWalk calls on the same stream.
enum class Walk { kProfile, kAccountInfo, kStatement };

// Makes a new COfxClient for each run, so GetLastError and GetLastErrorText reflect only this
// walk's parse.
Outcome RunWalk(Walk walk, const std::string& reply, Recorder& recorder) {
    ReadOnlyMemoryStream stream(reply.data(), reply.size());
    COfxClient client;
    bool ok = false;
    switch (walk) {
        case Walk::kProfile:
            ok = client.ParseProfile(stream, recorder);
            break;
        case Walk::kAccountInfo:
            ok = client.ParseAccountInfo(stream, recorder);
            break;
        case Walk::kStatement:
            ok = client.ParseStatement(stream, recorder);
            break;
    }
    return {ok, client.GetLastError(), client.GetLastErrorText()};
}

// error and errorText default to 0 and empty, so success cases and cases that expect no message
// can leave them out.
struct Case {
    const char* label;
    Walk walk;
    std::string reply;
    std::vector<std::string> events;
    bool ok;
    std::int32_t error = 0;
    std::string errorText = {};
};

// Uses a new Recorder for each case, so stop and cancel settings and earlier events do not carry
// over. SCOPED_TRACE adds the case label to any failure.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recorder recorder;
        const Outcome outcome = RunWalk(c.walk, c.reply, recorder);
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.errorText, c.errorText);
    }
}

// ---------------------------------------------------------------- profile

std::string ProfileReply(const std::string& code, const std::string& profrs) {
    // A sign-on with code 0, then a PROFTRNRS whose status carries the given code and the message
    // "Profile <code>". profrs comes after the status; passing an empty string leaves PROFRS out
    // altogether.
    return Reply(SignOn() + "<PROFMSGSRSV1><PROFTRNRS><TRNUID>1<STATUS><CODE>" + code +
                 "<SEVERITY>INFO<MESSAGE>Profile " + code + "</STATUS>" + profrs +
                 "</PROFTRNRS></PROFMSGSRSV1>");
}

// A PROFRS with one bank message set and one sign-on realm. %CUID% marks where Profrs inserts or
// drops CLIENTUIDREQ, and "&amp;" shows that the profile text is passed on unchanged.
const std::string kProfrs =
    "<PROFRS><MSGSETLIST><BANKMSGSET><BANKMSGSETV1><MSGSETCORE><VER>1"
    "<URL>https://ofx.example.test/bank<OFXSEC>NONE</MSGSETCORE></BANKMSGSETV1></BANKMSGSET>"
    "</MSGSETLIST><SIGNONINFOLIST><SIGNONINFO><SIGNONREALM>R<MIN>4<MAX>32"
    "<CHARTYPE>ALPHAORNUMERIC<CASESEN>N<SPECIAL>Y<SPACES>N<PINCH>N<CHGPINFIRST>N%CUID%"
    "</SIGNONINFO></SIGNONINFOLIST><DTPROFUP>20231201<FINAME>Bank &amp; Co</PROFRS>";

// Replaces the 6-character marker %CUID% with "<CLIENTUIDREQ>Y" or with nothing. The find call
// relies on the marker being present in kProfrs.
std::string Profrs(bool clientUid) {
    std::string text = kProfrs;
    text.replace(text.find("%CUID%"), 6, clientUid ? "<CLIENTUIDREQ>Y" : "");
    return text;
}

// Code 1 succeeds with no event at all. A missing PROFRS or PROFTRNRS fails with 3, and a
// non-numeric CODE fails with 4. When the sign-on fails, its code and message are the reported
// result, even though the reply holds no profile transaction.
TEST(OfxProfileReplyTest, Walks) {
    RunCases({
        {"code 1 keeps the cached profile", Walk::kProfile, ProfileReply("1", ""), {}, true},
        {"a profile is written back as text",
         Walk::kProfile,
         ProfileReply("0", Profrs(false)),
         {"profile " + Profrs(false)},
         true},
        {"a client UID requirement is reported after the profile",
         Walk::kProfile,
         ProfileReply("0", Profrs(true)),
         {"profile " + Profrs(true), "clientuid 1"},
         true},
        {"an OFX error gives its code and message",
         Walk::kProfile,
         ProfileReply("2000", ""),
         {},
         false,
         2000,
         "Profile 2000"},
        {"no PROFRS", Walk::kProfile, ProfileReply("0", ""), {}, false, 3},
        {"no PROFTRNRS", Walk::kProfile, Reply(SignOn()), {}, false, 3},
        {"a rejected anonymous sign-on is the bank's answer",
         Walk::kProfile,
         Reply(SignOn("15500")),
         {},
         false,
         15500,
         "Sign-on said 15500"},
        {"an unreadable status code",
         Walk::kProfile,
         ProfileReply("OK", Profrs(false)),
         {},
         false,
         4},
    });
}

// The profile event answers 77: the walk fails with error 77 and empty text, and the client UID
// event that would have followed is not delivered.
TEST(OfxProfileReplyTest, HandlerAnswerStops) {
    Recorder recorder;
    recorder.stopAt = 0;
    recorder.stopCode = 77;
    const Outcome outcome = RunWalk(Walk::kProfile, ProfileReply("0", Profrs(true)), recorder);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, 77);
    EXPECT_EQ(outcome.errorText, "");
    EXPECT_EQ(recorder.events.size(), 1u);  // the client UID event never came
}

// ------------------------------------------------------------ account info

std::string BankInfo(const std::string& status, const std::string& download,
                     const std::string& account, const std::string& type = "CHECKING") {
    // In the cases, a bank account is reported only when SVCSTATUS is ACTIVE and SUPTXDL is Y. For
    // example, an AVAIL account is dropped even though it supports download.
    return "<ACCTINFO><DESC>Acct<BANKACCTINFO><BANKACCTFROM><BANKID>021000021<ACCTID>" + account +
           "<ACCTTYPE>" + type + "</BANKACCTFROM><SUPTXDL>" + download +
           "<XFERSRC>Y<XFERDEST>Y<SVCSTATUS>" + status + "</BANKACCTINFO></ACCTINFO>";
}

std::string CardInfo(const std::string& status, const std::string& download,
                     const std::string& account) {
    // The card form of BankInfo. A card that is ACTIVE but has SUPTXDL N is not reported.
    return "<ACCTINFO><CCACCTINFO><CCACCTFROM><ACCTID>" + account + "</CCACCTFROM><SUPTXDL>" +
           download + "<XFERSRC>N<XFERDEST>N<SVCSTATUS>" + status + "</CCACCTINFO></ACCTINFO>";
}

// A bill-pay account: the first case shows that it gives no event, even though its status is
// ACTIVE.
const std::string kBillPay =
    "<ACCTINFO><BPACCTINFO><BANKACCTFROM><BANKID>1<ACCTID>9<ACCTTYPE>CHECKING</BANKACCTFROM>"
    "<SVCSTATUS>ACTIVE</BPACCTINFO></ACCTINFO>";

std::string AccountReply(const std::string& infos, const std::string& code = "0") {
    // A sign-on with code 0, then ACCTINFOTRNRS with the given code and message "List <code>",
    // then ACCTINFORS with DTACCTUP followed by the infos as passed. An empty infos gives a list
    // with no accounts.
    return Reply(SignOn() + "<SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>2<STATUS><CODE>" + code +
                 "<SEVERITY>ERROR<MESSAGE>List " + code +
                 "</STATUS><ACCTINFORS>"
                 "<DTACCTUP>20240101" +
                 infos + "</ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1>");
}

TEST(OfxAccountInfoReplyTest, Walks) {
    // Accounts are reported in reply order. Bill-pay and presentment entries are skipped, and an
    // ACCTINFO of no known kind fails with 4, after the earlier bank account has already been
    // reported. A missing SUPTXDL on an active account, a missing SVCSTATUS or a missing ACCTTYPE
    // fails with 3. A non-zero list status or sign-on status gives that code and its message.
    RunCases({
        {"only the active card that downloads is offered",
         Walk::kAccountInfo,
         AccountReply(BankInfo("AVAIL", "Y", "111") + kBillPay + CardInfo("ACTIVE", "Y", "4444")),
         {"card 4444"},
         true},
        {"accounts come in reply order",
         Walk::kAccountInfo,
         AccountReply(BankInfo("ACTIVE", "Y", "111") + CardInfo("ACTIVE", "N", "5555") +
                      BankInfo("ACTIVE", "Y", "222", "SAVINGS") +
                      "<ACCTINFO><PRESACCTINFO><PRESACCTFROM><BILLPUB>X</PRESACCTFROM>"
                      "</PRESACCTINFO></ACCTINFO>"),
         {"bank 021000021 111 CHECKING", "bank 021000021 222 SAVINGS"},
         true},
        {"no accounts at all", Walk::kAccountInfo, AccountReply(""), {}, true},
        {"an ACCTINFO of no known kind",
         Walk::kAccountInfo,
         AccountReply(BankInfo("ACTIVE", "Y", "111") + "<ACCTINFO><DESC>Odd</ACCTINFO>"),
         {"bank 021000021 111 CHECKING"},
         false,
         4},
        {"an active account without SUPTXDL",
         Walk::kAccountInfo,
         AccountReply("<ACCTINFO><CCACCTINFO><CCACCTFROM><ACCTID>1</CCACCTFROM><SVCSTATUS>ACTIVE"
                      "</CCACCTINFO></ACCTINFO>"),
         {},
         false,
         3},
        {"an account without SVCSTATUS",
         Walk::kAccountInfo,
         AccountReply("<ACCTINFO><CCACCTINFO><CCACCTFROM><ACCTID>1</CCACCTFROM><SUPTXDL>Y"
                      "</CCACCTINFO></ACCTINFO>"),
         {},
         false,
         3},
        {"a bank account without ACCTTYPE",
         Walk::kAccountInfo,
         AccountReply("<ACCTINFO><BANKACCTINFO><BANKACCTFROM><BANKID>1<ACCTID>2"
                      "</BANKACCTFROM><SUPTXDL>Y<SVCSTATUS>ACTIVE</BANKACCTINFO></ACCTINFO>"),
         {},
         false,
         3},
        {"the list's own status",
         Walk::kAccountInfo,
         AccountReply(CardInfo("ACTIVE", "Y", "1"), "2000"),
         {},
         false,
         2000,
         "List 2000"},
        {"wrong password",
         Walk::kAccountInfo,
         Reply(SignOn("15500")),
         {},
         false,
         15500,
         "Sign-on said 15500"},
        {"no sign-on",
         Walk::kAccountInfo,
         Reply("<SIGNUPMSGSRSV1></SIGNUPMSGSRSV1>"),
         {},
         false,
         3},
    });
}

// --------------------------------------------------------------- statement

std::string Trn(const std::string& inner) {
    // Wraps leaf elements that, as SGML allows, have no closing tags.
    return "<STMTTRN>" + inner + "</STMTTRN>";
}

std::string BankStatement(const std::string& transactions, const std::string& tail,
                          const std::string& signOn = SignOn()) {
    // A fixed checking account 12345 behind a sign-on that defaults to code 0. transactions and
    // tail sit between BANKACCTFROM and the end of STMTRS, so an empty string leaves out
    // BANKTRANLIST or LEDGERBAL.
    return Reply(signOn +
                 "<BANKMSGSRSV1><STMTTRNRS><TRNUID>3<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                 "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>021000021<ACCTID>12345"
                 "<ACCTTYPE>CHECKING</BANKACCTFROM>" +
                 transactions + tail + "</STMTRS></STMTTRNRS></BANKMSGSRSV1>");
}

std::string TranList(const std::string& items) {
    // DTEND 20240131 is what the "end" event reports, and DTSTART appears in no event.
    return "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131" + items + "</BANKTRANLIST>";
}

// Reported as "balance 1234.56" after the end event.
const std::string kLedger = "<LEDGERBAL><BALAMT>1234.56<DTASOF>20240131</LEDGERBAL>";

// The reported date is DTUSER when it is present (20240104 instead of DTPOSTED 20240106), and a
// PAYEE aggregate supplies its NAME with &amp; decoded. A CHECK without a CHECKNUM, or with an
// empty one, becomes a DEBIT named DEBIT, while a numbered CHECK without a name is named "CHECK
// 1042". When there is no NAME, the type is used as the name. The 14-character type is cut to
// "DIRECTDEBIT", and a 40-character name is cut to its first 32 characters.
TEST(OfxStatementReplyTest, Transactions) {
    // Every STMTTRN is checked before any event, so a fault in the second of three gives no events
    // and "STMTTRN 2: FITID". A missing element gives 3, and unreadable text gives 4 with that
    // text appended, cut so that 10 + 60 characters become 40. A BALAMT that is only a space
    // counts as no balance. CDATA content passes through raw, so &amp; stays as it is, and an
    // unterminated CDATA fails with 4.
    RunCases({
        {"a full statement",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-25.00"
                                    "<FITID>A1<NAME>Corner Shop<MEMO>Groceries") +
                                Trn("<TRNTYPE>CREDIT<DTPOSTED>20240106<DTUSER>20240104"
                                    "<TRNAMT>100<FITID>A2<PAYEE><NAME>Employer &amp; Co"
                                    "<ADDR1>x<CITY>y<STATE>z<POSTALCODE>1<PHONE>2</PAYEE>")),
                       kLedger),
         {"account 12345", "trn 20240105|-25.00|DEBIT|-|Corner Shop|Groceries|A1",
          "trn 20240104|100|CREDIT|-|Employer & Co|-|A2", "end 20240131", "balance 1234.56"},
         true},
        {"a CHECK without CHECKNUM is a DEBIT named DEBIT",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>CHECK<DTPOSTED>20240105<TRNAMT>-5<FITID>C1") +
                                Trn("<TRNTYPE>CHECK<DTPOSTED>20240105<TRNAMT>-5<FITID>C2"
                                    "<CHECKNUM>")),
                       ""),
         {"account 12345", "trn 20240105|-5|DEBIT|-|DEBIT|-|C1",
          "trn 20240105|-5|DEBIT|-|DEBIT|-|C2", "end 20240131"},
         true},
        {"a numbered CHECK without a name is named by its number",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>CHECK<DTPOSTED>20240105<TRNAMT>-80"
                                    "<FITID>C3<CHECKNUM>1042")),
                       ""),
         {"account 12345", "trn 20240105|-80|CHECK|1042|CHECK 1042|-|C3", "end 20240131"},
         true},
        {"long types and names are cut",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DIRECTDEBITXYZ<DTPOSTED>20240105<TRNAMT>-1"
                                    "<FITID>L1<NAME>" +
                                    std::string(40, 'N'))),
                       ""),
         {"account 12345", "trn 20240105|-1|DIRECTDEBIT|-|" + std::string(32, 'N') + "|-|L1",
          "end 20240131"},
         true},
        {"no LEDGERBAL succeeds after the end date",
         Walk::kStatement,
         BankStatement(TranList(""), ""),
         {"account 12345", "end 20240131"},
         true},
        {"no BANKTRANLIST reports only the balance",
         Walk::kStatement,
         BankStatement("", kLedger),
         {"account 12345", "balance 1234.56"},
         true},
        {"a STMTTRN without FITID is refused before anything is told",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1") +
                                Trn("<TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-2") +
                                Trn("<TRNTYPE>DEBIT<DTPOSTED>20240107<TRNAMT>-3<FITID>F3")),
                       kLedger),
         {},
         false,
         3,
         "STMTTRN 2: FITID"},
        {"a STMTTRN without a date",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<TRNAMT>-1<FITID>F1")), ""),
         {},
         false,
         3,
         "STMTTRN 1: DTPOSTED"},
        {"a STMTTRN without TRNAMT",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<FITID>F1")), ""),
         {},
         false,
         3,
         "STMTTRN 1: TRNAMT"},
        {"a STMTTRN without TRNTYPE",
         Walk::kStatement,
         BankStatement(TranList(Trn("<DTPOSTED>20240105<TRNAMT>1<FITID>F1")), ""),
         {},
         false,
         3,
         "STMTTRN 1: TRNTYPE"},
        {"a BANKTRANLIST without DTEND",
         Walk::kStatement,
         BankStatement("<BANKTRANLIST><DTSTART>20240101" +
                           Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1") +
                           "</BANKTRANLIST>",
                       kLedger),
         {},
         false,
         3,
         "BANKTRANLIST: DTEND"},
        {"an unreadable TRNAMT in the last STMTTRN",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1") +
                                Trn("<TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-1.2.3<FITID>F2")),
                       kLedger),
         {},
         false,
         4,
         "STMTTRN 2: TRNAMT -1.2.3"},
        {"an unreadable date, and the text named is cut",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>2024-01-05" + std::string(60, 'x') +
                                    "<TRNAMT>-1<FITID>F1")),
                       ""),
         {},
         false,
         4,
         "STMTTRN 1: DTPOSTED 2024-01-05" + std::string(30, 'x')},
        {"an impossible DTUSER is not passed over for DTPOSTED",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<DTUSER>20241305"
                                    "<TRNAMT>-1<FITID>F1")),
                       ""),
         {},
         false,
         4,
         "STMTTRN 1: DTUSER 20241305"},
        {"an unreadable BALAMT",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1")),
                       "<LEDGERBAL><BALAMT>n/a<DTASOF>20240131</LEDGERBAL>"),
         {},
         false,
         4,
         "LEDGERBAL: BALAMT n/a"},
        {"an empty BALAMT is no balance",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1")),
                       "<LEDGERBAL><BALAMT> <DTASOF>20240131</LEDGERBAL>"),
         {"account 12345", "trn 20240105|-1|DEBIT|-|DEBIT|-|F1", "end 20240131"},
         true},
        {"payee and memo in CDATA",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1"
                                    "<NAME><![CDATA[Smith & Sons <UK>]]><MEMO><![CDATA[&amp;]]>")),
                       ""),
         {"account 12345", "trn 20240105|-1|DEBIT|-|Smith & Sons <UK>|&amp;|F1", "end 20240131"},
         true},
        {"an unterminated CDATA",
         Walk::kStatement,
         BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1"
                                    "<NAME><![CDATA[Smith") +
                                Trn("<TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-2<FITID>F2")),
                       kLedger),
         {},
         false,
         4,
         "![CDATA["},
    });
}

// Covers card statements, the second message set, and how the sign-on status and the statement
// transaction status are reported.
TEST(OfxStatementReplyTest, StatusAndWrappers) {
    // A card statement for account 4444 with one transaction, and no LEDGERBAL, so its events end
    // with "end 20240131".
    const std::string card =
        "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>4<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4444</CCACCTFROM>" +
        TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-9.99<FITID>K1<NAME>Cafe")) +
        "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>";
    // A second-set sign-on and card wrapper work like the first set. The transaction status code
    // 2003 comes back with its message, and 2000 without a MESSAGE comes back with empty text. A
    // missing wrapper, sign-on or STMTRS fails with 3.
    RunCases({
        {"a card statement",
         Walk::kStatement,
         Reply(SignOn() + card),
         {"account 4444", "trn 20240105|-9.99|DEBIT|-|Cafe|-|K1", "end 20240131"},
         true},
        {"a card statement in the second message set",
         Walk::kStatement,
         Reply(SignOn("0", "SIGNONMSGSRSV2") +
               "<CREDITCARDMSGSRSV2><CCSTMTTRNRS><TRNUID>4<STATUS><CODE>0</STATUS>"
               "<CCSTMTRS><CCACCTFROM><ACCTID>77</CCACCTFROM></CCSTMTRS></CCSTMTTRNRS>"
               "</CREDITCARDMSGSRSV2>"),
         {"account 77"},
         true},
        {"wrong password",
         Walk::kStatement,
         BankStatement(TranList(""), kLedger, SignOn("15500")),
         {},
         false,
         15500,
         "Sign-on said 15500"},
        {"the message beside a second-set sign-on code",
         Walk::kStatement,
         Reply(SignOn("15500", "SIGNONMSGSRSV2")),
         {},
         false,
         15500,
         "Sign-on said 15500"},
        {"unknown account",
         Walk::kStatement,
         Reply(SignOn() + "<BANKMSGSRSV1><STMTTRNRS><TRNUID>3<STATUS><CODE>2003<SEVERITY>ERROR"
                          "<MESSAGE>No such account</STATUS></STMTTRNRS></BANKMSGSRSV1>"),
         {},
         false,
         2003,
         "No such account"},
        {"an OFX error without a message",
         Walk::kStatement,
         Reply(SignOn() +
               "<BANKMSGSRSV1><STMTTRNRS><TRNUID>3<STATUS><CODE>2000</STATUS></STMTTRNRS>"
               "</BANKMSGSRSV1>"),
         {},
         false,
         2000},
        {"no statement wrapper", Walk::kStatement, Reply(SignOn()), {}, false, 3},
        {"no sign-on", Walk::kStatement, Reply(card), {}, false, 3},
        {"a wrapper without a statement",
         Walk::kStatement,
         Reply(SignOn() + "<BANKMSGSRSV1><STMTTRNRS><TRNUID>3<STATUS><CODE>0</STATUS></STMTTRNRS>"
                          "</BANKMSGSRSV1>"),
         {},
         false,
         3},
    });
}

TEST(OfxStatementReplyTest, HandlerAnswersAndCancel) {
    // This reply yields five events: account, two transactions, end and balance.
    const std::string reply =
        BankStatement(TranList(Trn("<TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1<FITID>F1") +
                               Trn("<TRNTYPE>DEBIT<DTPOSTED>20240106<TRNAMT>-2<FITID>F2")),
                      kLedger);
    // stopAt 0 to 4 stops at each of the five events in turn; the count check shows that nothing
    // is reported after the stop.
    for (int stopAt = 0; stopAt < 5; ++stopAt) {
        SCOPED_TRACE(stopAt);
        Recorder recorder;
        recorder.stopAt = stopAt;
        // The handler's answer becomes the last error, so the walk reports 4 whichever event
        // stopped it.
        recorder.stopCode = 4;
        const Outcome outcome = RunWalk(Walk::kStatement, reply, recorder);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, 4);
        // Nothing is reported after the handler said stop.
        EXPECT_EQ(recorder.events.size(), static_cast<std::size_t>(stopAt) + 1);
    }

    Recorder cancelling;
    // The expected outcome, error 2 with no events, shows that the third Progress call comes
    // before the first event, so cancelling there leaves nothing reported.
    cancelling.cancelAtProgress = 3;
    const Outcome cancelled = RunWalk(Walk::kStatement, reply, cancelling);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.error, 2);
    EXPECT_TRUE(cancelling.events.empty());
}

// ------------------------------------------------------------ header skip

TEST(OfxHeaderTest, WhereTheBodyStarts) {
    // The body is a failing sign-on, so finding the body start shows up as error 15500, while a
    // header that never ends shows up as 4.
    const std::string body = SignOn("15500");
    struct HeaderCase {
        const char* label;
        std::string text;
        bool found;
    } cases[] = {
        {"a blank line ends the header", std::string(kHeader) + "<OFX>" + body, true},
        {"LF line ends", "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>" + body, true},
        {"no header at all", "<OFX>\r\n" + body, true},
        {"<OFX> ends a header without a blank line",
         "OFXHEADER:100\r\nVERSION:102\r\n<OFX>\r\n" + body, true},
        {"a long header line is cut, not lost",
         "OFXHEADER:100\r\nX-SOMETHING-RATHER-LONG:" + std::string(300, 'x') + "\r\n\r\n<OFX>" +
             body,
         true},
        {"a byte-order mark before <OFX>", "\xEF\xBB\xBF<OFX>\r\n" + body, true},
        {"more after <OFX> on its line", "<OFX>" + body, true},
        {"an XML prolog and the body on one line",
         "<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?><OFX>" + body, true},
        {"a comment around the header lines",
         "<!--\r\nOFXHEADER:100\r\nDATA:OFXSGML\r\n-->\r\n\r\n<OFX>" + body, true},
        {"a tag other than <OFX> is a header line",
         "<START><OFXHEADER>100</OFXHEADER></START>\r\n<OFX>\r\n" + body, true},
        {"the text ends inside the header", "OFXHEADER:100\r\nDATA:OFXSGML\r\n", false},
        {"an empty reply", "", false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        Recorder recorder;
        // The closing </OFX> is added to every case, including those whose header never ends, so
        // only where the body starts can differ.
        const std::string reply = c.text + "</OFX>";
        const Outcome outcome = RunWalk(Walk::kStatement, reply, recorder);
        EXPECT_FALSE(outcome.ok);
        // Found: the walk reached the sign-on; otherwise the reply is unreadable.
        EXPECT_EQ(outcome.error, c.found ? 15500 : 4);
    }
}

TEST(OfxHeaderTest, Utf8RepliesAreReadAs1252) {
    // The header declares UTF-8, and ACCTID holds multi-byte sequences.
    const std::string reply =
        "OFXHEADER:100\r\nENCODING:UTF-8\r\nCHARSET:NONE\r\n\r\n<OFX>" + SignOn() +
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>3<STATUS><CODE>0</STATUS><STMTRS>"
        "<BANKACCTFROM><BANKID>1<ACCTID>\xC3\xA9t\xC3\xA9</BANKACCTFROM></STMTRS></STMTTRNRS>"
        "</BANKMSGSRSV1></OFX>";
    Recorder recorder;
    EXPECT_TRUE(RunWalk(Walk::kStatement, reply, recorder).ok);
    // The expected account text has each two-byte sequence from the reply as a single byte, so the
    // walk converts the text rather than passing it through.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"account \xE9t\xE9"});
}

// ---------------------------------------------------------- outside reader

// libofx's ofxdump reads the same canned reply: where both readers agree on
// the transactions and on the moments of zoned dates, the canned replies are
// real OFX and the zone reading is not our own dialect.
std::vector<std::string> DumpedLines(const std::string& dump, const std::string& label) {
    // Collects the rest of the line after each occurrence of label, resuming the search one
    // character past the last match. Text with no newline after the label runs to the end of the
    // dump, because substr clamps the npos-based length.
    std::vector<std::string> values;
    for (std::size_t at = dump.find(label); at != std::string::npos;
         at = dump.find(label, at + 1)) {
        const std::size_t from = at + label.size();
        values.push_back(dump.substr(from, dump.find('\n', from) - from));
    }
    return values;
}

// "Fri Jan  5 17:00:00 2024 UTC" as a date value.
PalmTime DumpedDate(const std::string& text) {
    // Skips the weekday with %*3s, then reads the month name, day, time and year; any zone word
    // after the year is ignored. Fewer than six fields, or fields that TryToPalmTime rejects, give
    // 0. Example: "Fri Jan  5 17:00:00 2024 UTC" gives month 1, day 5, 17:00:00, year 2024.
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char month[4] = {};
    int day = 0, hour = 0, minute = 0, second = 0, year = 0;
    if (std::sscanf(text.c_str(), "%*3s %3s %d %d:%d:%d %d", month, &day, &hour, &minute, &second,
                    &year) != 6)
        return 0;
    DateFields fields;
    for (int m = 0; m < 12; ++m) {
        if (std::string_view(month) == kMonths[m])
            fields.month = static_cast<std::int16_t>(m + 1);
    }
    fields.year = static_cast<std::int16_t>(year);
    fields.day = static_cast<std::int16_t>(day);
    fields.hour = static_cast<std::int16_t>(hour);
    fields.minute = static_cast<std::int16_t>(minute);
    fields.second = static_cast<std::int16_t>(second);
    return fields.TryToPalmTime().value_or(0);
}

TEST(OfxOutsideReaderTest, OfxdumpReadsTheSameStatement) {
    // Calls the shell to look for an executable ofxdump, and skips the test rather than failing it
    // when there is none.
    if (std::system("test -x /usr/bin/ofxdump") != 0)
        GTEST_SKIP() << "ofxdump is not installed";
    // This process runs in UTC, and the ofxdump command also gets TZ=UTC0, so both sides read
    // dates in the same zone.
    setenv("TZ", "UTC0", 1);
    tzset();
    // Offsets on both sides of zero, plus zero itself, and fractional seconds. Example: 12:00 at
    // -5 is 17:00 UTC on 5 January, which is the dump line that DumpedDate parses above.
    const char* dates[] = {
        "20240105120000[-5:EST]", "20240106120000[+1:CET]", "20240107083000.250[+10:AEST]",
        "20240108230000[-8:PST]", "20240109120000[0:GMT]",
    };
    std::string items;
    int n = 0;
    for (const char* date : dates) {
        ++n;
        items +=
            Trn("<TRNTYPE>DEBIT<DTPOSTED>" + std::string(date) + "<TRNAMT>-" + std::to_string(n) +
                ".00<FITID>A" + std::to_string(n) + "<NAME>Shop " + std::to_string(n));
    }
    // The check comes last, so its FITID is the sixth one in the dump and its event is the last
    // transaction event.
    items += Trn("<TRNTYPE>CHECK<DTPOSTED>20240110120000<TRNAMT>-80.00<FITID>C1<CHECKNUM>1042");
    const std::string reply = BankStatement(TranList(items), kLedger);
    const std::string dir = test::MakeTempDir("ofxdump");
    const std::string file = dir + "/statement.ofx";
    test::WriteFileBytes(file, reply);
    const std::string out = dir + "/dump.txt";
    // Paths are single-quoted for the shell, and stderr is discarded, so only the exit status and
    // the dump file count.
    const std::string command =
        "TZ=UTC0 /usr/bin/ofxdump '" + file + "' > '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string dump = test::ReadFileBytes(out);

    Recorder recorder;
    ASSERT_TRUE(RunWalk(Walk::kStatement, reply, recorder).ok);
    const std::vector<std::string> fitIds =
        DumpedLines(dump, "Financial institution's ID for this transaction: ");
    const std::vector<std::string> posted = DumpedLines(dump, "Date posted: ");
    // Five dated transactions plus the check give six FITIDs.
    ASSERT_EQ(fitIds.size(), std::size(dates) + 1);
    ASSERT_EQ(posted.size(), fitIds.size());
    // Six transaction events, plus the account event before them and the end and balance events
    // after them, make nine.
    ASSERT_EQ(recorder.events.size(), fitIds.size() + 3);  // account, end, balance
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        SCOPED_TRACE(dates[i]);
        EXPECT_EQ(fitIds[i], "A" + std::to_string(i + 1));
        // Compares moments, not text, so a zone written as [+10:AEST] and the UTC time in
        // ofxdump's output must land on the same instant.
        EXPECT_EQ(ParseOfxDateTime(dates[i]), DumpedDate(posted[i])) << posted[i];
        // Event 0 is the account, so transaction i is event i + 1.
        EXPECT_NE(recorder.events[i + 1].find("|A" + std::to_string(i + 1)), std::string::npos);
    }
    EXPECT_EQ(fitIds.back(), "C1");
    // Index 5 + 1 = 6 is the check's event, whose name is formed from its number.
    EXPECT_NE(recorder.events[std::size(dates) + 1].find("CHECK 1042"), std::string::npos);
}

}  // namespace
}  // namespace tallowmere::exchange
