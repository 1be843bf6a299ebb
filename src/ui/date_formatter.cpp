#include "ui/date_formatter.h"

#include <QDate>

#include "model/money.h"
#include "platform/text_1252.h"

namespace tallowmere::ui {
namespace {

constexpr std::size_t kMaxDateText = 256;

// Qt's short form for the C locale is "15 Mar 2024", wider than the
// register's date column; the C library's own short date is numeric, so the
// locale's date order and separator build a numeric one instead.
QString NumericShortFormat() {
    // Quoted, so that no separator reads as a field of the format.
    const char separator = LocaleDateSeparator();
    const QString s = separator == '\'' ? QStringLiteral("''")
                                        : "'" + QString(QChar::fromLatin1(separator)) + "'";
    switch (LocaleDateOrder()) {
        case 1:
            return "d" + s + "M" + s + "yy";
        case 2:
            return "yyyy" + s + "MM" + s + "dd";
        default:
            return "M" + s + "d" + s + "yy";
    }
}

}  // namespace

DateFormatter MakeDateFormatter(const QLocale& locale) {
    // QLocale is reentrant: each call reads its own copy, the sync thread's too.
    return [locale](PalmTime t, unsigned flags) {
        const DateFields fields = DateFields::FromPalmTime(t);
        const QDate date(fields.year, fields.month, fields.day);
        const bool longDate = (flags & kDateLongDate) != 0;
        const QString text =
            !longDate && locale.language() == QLocale::C
                ? locale.toString(date, NumericShortFormat())
                : locale.toString(date, longDate ? QLocale::LongFormat : QLocale::ShortFormat);
        const QByteArray utf8 = text.toUtf8();
        std::string out = platform::Utf8ToCp1252(
            std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        if (out.size() > kMaxDateText)
            out.resize(kMaxDateText);
        return out;
    };
}

}  // namespace tallowmere::ui
