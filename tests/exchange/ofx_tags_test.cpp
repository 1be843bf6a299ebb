/*
 * Checks the two SGML tag tables by their fixed entry counts, by finding every entry through
 * Lookup with its own kind, and by a set of sample names. The samples cover exact case, prefixes
 * and extensions of listed names, an empty name and non-ASCII bytes, each resolving to a listed
 * kind or to kSgmlUnknown.
 */
#include "exchange/ofx_tags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tallowmere::exchange {
namespace {

// Every entry is found by the binary search with its own kind, so the order
// agrees with the lookup's byte comparison.
void ExpectEveryEntryFound(const CSgmlTagTable& table) {
    // Collecting names in a set catches duplicate entries: any repeat leaves the set smaller than
    // GetCount, so the size check after the loop fails.
    std::set<std::string> names;
    for (std::size_t i = 0; i < table.GetCount(); ++i) {
        const SgmlTagEntry& entry = table.GetEntries()[i];
        EXPECT_EQ(table.Lookup(entry.name), entry.kind) << entry.name;
        names.insert(std::string(entry.name));
    }
    EXPECT_EQ(names.size(), table.GetCount());
}

TEST(OfxTagTableTest, HoldsTheListedTags) {
    const COfxSgmlTagTable table;
    // A changed entry count stops the test before the per-entry and sample checks run.
    ASSERT_EQ(table.GetCount(), 348u);
    ExpectEveryEntryFound(table);

    struct Case {
        const char* name;
        int kind;
    } cases[] = {
        {"OFX", kSgmlAggregate},
        {"CREDITCARDMSGSRSV1", kSgmlAggregate},
        {"CREDITCARDMSGSRSV2", kSgmlAggregate},
        {"INVSTMTRS", kSgmlAggregate},
        {"INVACCTFROM", kSgmlAggregate},
        {"CORILLIAN.EXTDHOSTACCT", kSgmlAggregate},
        {"MSGBODY", kSgmlDataAlt},
        {"TCode", kSgmlData},
        {"TCODE", kSgmlUnknown},
        {"ofx", kSgmlUnknown},
        {"ACCT", kSgmlUnknown},      // a prefix of ACCTID
        {"ACCTIDX", kSgmlUnknown},   // longer than ACCTID
        {"XFERSRCX", kSgmlUnknown},  // past the last entry
        {"/CODE", kSgmlUnknown},
        {"BALLIST", kSgmlUnknown},
        {"", kSgmlUnknown},
        {"\xC9TAT", kSgmlUnknown},
    };
    // Lookup matches names exactly, case included: TCode is data while TCODE and ofx are unknown,
    // and neither a prefix nor a lengthened form of a listed name matches.
    for (const Case& c : cases)
        EXPECT_EQ(table.Lookup(c.name), c.kind) << c.name;
}

TEST(OfxTagTableTest, DirectoryTable) {
    const CFidbSgmlTagTable table;
    ASSERT_EQ(table.GetCount(), 20u);
    ExpectEveryEntryFound(table);
    // This table holds lowercase xml and closing-tag names such as /UID, which get their own kind
    // apart from UID; OFX tags are not in it.
    EXPECT_EQ(table.Lookup("xml"), kSgmlAggregate);
    EXPECT_EQ(table.Lookup("/UID"), kSgmlData);
    EXPECT_EQ(table.Lookup("UID"), kSgmlDataAlt);
    EXPECT_EQ(table.Lookup("/BANK"), kSgmlUnknown);
    EXPECT_EQ(table.Lookup("OFX"), kSgmlUnknown);
}

}  // namespace
}  // namespace tallowmere::exchange
