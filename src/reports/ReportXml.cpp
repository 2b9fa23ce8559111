/*
 * Turns the XML text of a report template into plain values and back, and loads and saves such
 * files. Reading is strict: one reader descends from root to page to band to object, and the first
 * unknown element, unknown attribute or value out of range is thrown as an exception, which is
 * caught in one place and becomes text with a line and column. Writing walks the same tree and
 * leaves out many values that equal the defaults, which the reader then supplies from the same
 * structures. The name tables serve both directions, so a change of the format concerns reader and
 * writer together.
 */
#include "reports/ReportXml.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace vlm {

namespace {

const QString kRoot = QStringLiteral("velmora-report");
constexpr double kMaxLength = kReportMaxLength;
constexpr double kMaxFontSize = 500;
constexpr qint64 kMaxTemplateBytes = 16 * 1024 * 1024; // templates are a few kilobytes

// Carries a message from any depth of the reader up to readReportXml, which catches it and puts
// the position in front. The code that throws therefore need not mention the position.
struct ReadError {
    QString message;
};

// Names of the enumerations as they stand in the file.
template <typename E> struct NamedValue {
    const char* name;
    E value;
};

// The words in this table and those below are matched exactly, capitals included. Renaming one
// makes templates already saved with it unreadable.
const NamedValue<ReportHAlign> kHAligns[] = {{"left", ReportHAlign::Left},
                                             {"center", ReportHAlign::Center},
                                             {"right", ReportHAlign::Right},
                                             {"justify", ReportHAlign::Justify}};
const NamedValue<ReportVAlign> kVAligns[] = {
    {"top", ReportVAlign::Top}, {"center", ReportVAlign::Center}, {"bottom", ReportVAlign::Bottom}};
const NamedValue<ReportPictureFit> kFits[] = {
    {"stretch", ReportPictureFit::Stretch}, {"fit", ReportPictureFit::Fit}, {"fill", ReportPictureFit::Fill}};
const NamedValue<ReportGradient> kGradients[] = {{"none", ReportGradient::None},
                                                 {"vertical", ReportGradient::Vertical},
                                                 {"horizontal", ReportGradient::Horizontal},
                                                 {"diagonal", ReportGradient::Diagonal}};
// Custom has no row here: such a style stands in the file as its dash and gap lengths, and readPen
// takes text that matches no name as those numbers.
const NamedValue<ReportLineStyle> kLineStyles[] = {{"solid", ReportLineStyle::Solid},
                                                   {"dash", ReportLineStyle::Dash},
                                                   {"dot", ReportLineStyle::Dot},
                                                   {"dash-dot", ReportLineStyle::DashDot}};
const NamedValue<ReportBandKind> kBandKinds[] = {{"background", ReportBandKind::Background},
                                                 {"page-header", ReportBandKind::PageHeader},
                                                 {"data", ReportBandKind::Data},
                                                 {"page-footer", ReportBandKind::PageFooter}};
const NamedValue<ReportColumnOrder> kColumnOrders[] = {{"across", ReportColumnOrder::Across},
                                                       {"down", ReportColumnOrder::Down}};
// These are element names, not attribute values: readObject finds the kind by the tag, and
// writeObject writes the tag from the kind.
const NamedValue<ReportObjectKind> kObjectKinds[] = {{"text", ReportObjectKind::Text},
                                                     {"field", ReportObjectKind::Field},
                                                     {"picture", ReportObjectKind::Picture},
                                                     {"line", ReportObjectKind::Line},
                                                     {"rect", ReportObjectKind::Rect},
                                                     {"ellipse", ReportObjectKind::Ellipse}};
// Single bits, which readFill combines. The words all and none are missing because they stand
// alone and are handled before the table is searched.
const NamedValue<int> kFrameSides[] = {
    {"left", FrameLeft}, {"top", FrameTop}, {"right", FrameRight}, {"bottom", FrameBottom}};

// A value without a row in its table gives an empty string. Written as an attribute, that would be
// refused by Attributes::choice on reading, so a new enumerator needs its row before it can be
// saved.
template <typename E, size_t N> QString nameOf(const NamedValue<E> (&table)[N], E value)
{
    for (const auto& nv : table) {
        if (nv.value == value)
            return QString::fromLatin1(nv.name);
    }
    return QString();
}

// Lists the permitted words for error messages from the table itself, so the messages follow when
// a row is added.
template <typename E, size_t N> QString namesOf(const NamedValue<E> (&table)[N])
{
    QStringList names;
    for (const auto& nv : table)
        names << QString::fromLatin1(nv.name);
    return names.join(QStringLiteral(", "));
}

// The attributes an element may carry, by kind of object.
const QStringList kBoxAttributes = {QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("y"),
                                    QStringLiteral("width"), QStringLiteral("height")};
const QStringList kFillAttributes = {QStringLiteral("fill"), QStringLiteral("fill2"),
                                     QStringLiteral("gradient"), QStringLiteral("frame")};
const QStringList kPenAttributes = {QStringLiteral("line-color"), QStringLiteral("line-width"),
                                    QStringLiteral("line-style"), QStringLiteral("dash-offset")};
const QStringList kTextAttributes = {QStringLiteral("font-family"), QStringLiteral("font-size"),
                                     QStringLiteral("font-style"),  QStringLiteral("color"),
                                     QStringLiteral("align"),       QStringLiteral("valign"),
                                     QStringLiteral("wrap"),        QStringLiteral("shrink"),
                                     QStringLiteral("remove-blank-lines"), QStringLiteral("padding")};

// The reader refuses every attribute not listed for the kind. A new attribute has to be added here
// as well as in the writer, or files saved with it could not be read back.
QStringList allowedAttributes(ReportObjectKind kind)
{
    switch (kind) {
    case ReportObjectKind::Text:
        return kBoxAttributes + kTextAttributes + kFillAttributes + kPenAttributes;
    case ReportObjectKind::Field:
        return kBoxAttributes + kTextAttributes + kFillAttributes + kPenAttributes
            + QStringList{QStringLiteral("data-set"), QStringLiteral("field")};
    case ReportObjectKind::Picture:
        return kBoxAttributes + kFillAttributes + kPenAttributes
            + QStringList{QStringLiteral("file"), QStringLiteral("data-set"), QStringLiteral("field"),
                          QStringLiteral("fit")};
    case ReportObjectKind::Line:
        return QStringList{QStringLiteral("name"), QStringLiteral("x1"), QStringLiteral("y1"),
                           QStringLiteral("x2"), QStringLiteral("y2")}
            + kPenAttributes;
    case ReportObjectKind::Rect:
        return kBoxAttributes + kFillAttributes + kPenAttributes + QStringList{QStringLiteral("radius")};
    case ReportObjectKind::Ellipse:
        return kBoxAttributes + kFillAttributes + kPenAttributes;
    }
    return {};
}

// The shortest text that reads back as exactly the same number, so that a template written
// and read again holds the very lengths it held (a rounded text would move objects by a hair
// at every save).
QString number(double v)
{
    if (v == 0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Attributes::color reads all three forms back. Opaque red gives #ff0000, and red with an alpha of
// 128 gives #80ff0000, the alpha standing first.
QString colorText(const QColor& c)
{
    if (!c.isValid())
        return QStringLiteral("none");
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// -------------------------------------------------------------------------------------------
// Reading

// The attributes of one element, taken one by one; what is left over at the end is an error.
class Attributes {
public:
    // Copies names and values out of the reader, so they do not depend on where the stream goes
    // next. The element's name is kept for the error messages.
    Attributes(const QXmlStreamReader& reader, const QString& element)
        : m_element(element)
    {
        for (const QXmlStreamAttribute& a : reader.attributes())
            m_values.insert(a.name().toString(), a.value().toString());
    }

    // Turns a misspelt attribute into an error; without this check the value would silently be the
    // default, since the getters cannot tell a wrong name from an absent one.
    void restrictTo(const QStringList& allowed) const
    {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (!allowed.contains(it.key()))
                fail(QStringLiteral("<%1> has no attribute \"%2\"").arg(m_element, it.key()));
        }
    }

    bool has(const QString& name) const { return m_values.contains(name); }

    // Tells an absent attribute (nullopt) from one that is present but empty. The typed getters
    // below use their fallback only for the absent one, so an empty width is an error and not the
    // default width.
    std::optional<QString> text(const QString& name) const
    {
        auto it = m_values.constFind(name);
        if (it == m_values.cend())
            return std::nullopt;
        return *it;
    }

    QString text(const QString& name, const QString& fallback) const { return text(name).value_or(fallback); }

    // A value made of blanks counts as missing. Any other text comes back as written, including
    // blanks around it.
    QString required(const QString& name) const
    {
        const std::optional<QString> v = text(name);
        if (!v || v->trimmed().isEmpty())
            fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(m_element, name));
        return *v;
    }

    // The fallback is returned without a range check; only text from the file is held against min
    // and max, and both limits are themselves allowed.
    double number(const QString& name, double fallback, double min, double max) const
    {
        const std::optional<QString> v = text(name);
        if (!v)
            return fallback;
        bool ok = false;
        const double d = v->trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            fail(QStringLiteral("\"%1\" of <%2> is not a number: \"%3\"").arg(name, m_element, *v));
        // The free function needs its namespace here, as the member of the same name hides it.
        if (d < min || d > max)
            fail(QStringLiteral("\"%1\" of <%2> must lie between %3 and %4, not %5")
                     .arg(name, m_element, vlm::number(min), vlm::number(max), *v));
        return d;
    }

    // As the range applies only to text from the file, a caller can pass a fallback outside it to
    // learn that the attribute is absent; readRoot does so with -1.
    int integer(const QString& name, int fallback, int min, int max) const
    {
        const std::optional<QString> v = text(name);
        if (!v)
            return fallback;
        bool ok = false;
        const int i = v->trimmed().toInt(&ok);
        // The text from the file is filled in last, so that a %1 inside it stays as it is and is
        // not taken for a place to fill.
        if (!ok || i < min || i > max)
            fail(QStringLiteral("\"%1\" of <%2> must be a whole number from %3 to %4, not \"%5\"")
                     .arg(name, m_element)
                     .arg(min)
                     .arg(max)
                     .arg(*v));
        return i;
    }

    // Accepts just the two lower-case words, without trimming; 1, yes or TRUE are errors.
    bool boolean(const QString& name, bool fallback) const
    {
        const std::optional<QString> v = text(name);
        if (!v)
            return fallback;
        if (*v == QLatin1String("true"))
            return true;
        if (*v == QLatin1String("false"))
            return false;
        fail(QStringLiteral("\"%1\" of <%2> must be true or false, not \"%3\"").arg(name, m_element, *v));
    }

    QColor color(const QString& name, const QColor& fallback) const
    {
        const std::optional<QString> v = text(name);
        if (!v)
            return fallback;
        const QString t = v->trimmed();
        // The word none gives an invalid colour, which stands for no colour at all. It has to be
        // handled before the parsing below, where an invalid result means that the text was not
        // understood.
        if (t == QLatin1String("none"))
            return QColor();
        const QColor c = QColor::fromString(t);
        if (!c.isValid())
            fail(QStringLiteral("\"%1\" of <%2> is not a colour: \"%3\" (write #rrggbb, #aarrggbb, "
                                "a colour name or none)")
                     .arg(name, m_element, *v));
        return c;
    }

    // The word must equal a row of the table exactly, with no trimming and no change of case. The
    // message lists the rows, so the writer of a template sees what is possible.
    template <typename E, size_t N> E choice(const QString& name, E fallback, const NamedValue<E> (&table)[N]) const
    {
        const std::optional<QString> v = text(name);
        if (!v)
            return fallback;
        for (const auto& nv : table) {
            if (*v == QLatin1String(nv.name))
                return nv.value;
        }
        fail(QStringLiteral("\"%1\" of <%2> must be one of %3, not \"%4\"")
                 .arg(name, m_element, namesOf(table), *v));
    }

    // Marked as not returning, which lets boolean and choice end on it without a value.
    [[noreturn]] void fail(const QString& message) const { throw ReadError{message}; }

private:
    QString m_element;
    QHash<QString, QString> m_values;
};

// Descends with one method for each level. Each is entered with the stream on the start tag of its
// element and leaves it on the matching end tag; the loops over children rely on this. An instance
// serves for one call of read(), since the stream is used up by it.
class TemplateReader {
public:
    explicit TemplateReader(const QByteArray& xml)
        : m_xml(xml)
    {
    }

    ReportTemplate read()
    {
        ReportTemplate report;
        // Passes over the XML declaration and comments before the root. When no element is found,
        // the stream's own message is used if it has one, as it names the fault more closely.
        if (!m_xml.readNextStartElement())
            failHere(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the file holds no XML element"));
        if (m_xml.name() != kRoot)
            failHere(QStringLiteral("this is not a report template: the first element is <%1>, not <%2>")
                         .arg(m_xml.name().toString(), kRoot));
        readRoot(report);
        // Anything after the root element other than comments and white space is an error.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                failHere(QStringLiteral("unexpected element <%1> after the template").arg(m_xml.name().toString()));
        }
        // atEnd() is true after an error as well as at the real end, so the loop stops in both
        // cases and the error has to be asked for afterwards.
        if (m_xml.hasError())
            failHere(m_xml.errorString());
        return report;
    }

    // Still useful after a failure, because the stream stays where reading stopped. A fault in an
    // attribute is noticed once the whole start tag has been read, so the place given lies past
    // the attribute.
    QString position() const
    {
        return QStringLiteral("line %1, column %2").arg(m_xml.lineNumber()).arg(m_xml.columnNumber());
    }

private:
    [[noreturn]] void failHere(const QString& message) { throw ReadError{message}; }

    // Takes the attributes of the tag the stream stands on, so it has to be called before
    // nextChild or readElementText moves on.
    Attributes attributes(const QStringList& allowed)
    {
        Attributes a(m_xml, m_xml.name().toString());
        a.restrictTo(allowed);
        return a;
    }

    // Moves to the next child element of the current one; false at its end.
    bool nextChild()
    {
        // Comments, processing instructions and white space match none of the tests and are passed
        // over. After true is returned, the child must be read up to its end tag before the next
        // call, or that tag would be taken for the end of the parent.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isEndElement())
                return false;
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                failHere(QStringLiteral("unexpected text \"%1\"").arg(m_xml.text().toString().trimmed()));
        }
        // Reached only when the stream stopped before the parent's end tag. Both calls throw, so
        // no value is returned from here.
        if (m_xml.hasError())
            failHere(m_xml.errorString());
        failHere(QStringLiteral("the file ends before the template is complete"));
    }

    void readRoot(ReportTemplate& report)
    {
        const Attributes a = attributes({QStringLiteral("version"), QStringLiteral("name")});
        // -1 lies outside the permitted range, so below it can only mean that the attribute is
        // absent; a version of 0 in the file has already been refused by integer.
        const int version = a.integer(QStringLiteral("version"), -1, 1, 1000000);
        if (version < 0)
            failHere(QStringLiteral("<%1> needs the attribute \"version\"").arg(kRoot));
        // Tested before the first child is read, so a template with newer elements is refused for
        // its version and not for an element this program does not know.
        if (version > kReportFormatVersion)
            failHere(QStringLiteral("the template has format version %1; this program reads up to version %2")
                         .arg(version)
                         .arg(kReportFormatVersion));
        report.version = version;
        report.name = a.text(QStringLiteral("name"), QString());
        bool seenDescription = false;
        while (nextChild()) {
            // A description must come before the first page and may appear once; a second one, or
            // one after a page, falls through to the error below.
            if (m_xml.name() == QLatin1String("description") && !seenDescription && report.pages.empty()) {
                // The result is not needed: the call is made for its check, which refuses any
                // attribute on the description.
                attributes({});
                // Leaves the stream on the description's end tag. An element nested in the text
                // sets the stream's error, which the next call of nextChild reports.
                report.description = m_xml.readElementText();
                seenDescription = true;
            } else if (m_xml.name() == QLatin1String("page")) {
                report.pages.push_back(readPage());
            } else {
                failHere(QStringLiteral("<%1> may hold one <description> and <page> elements, not <%2>")
                             .arg(kRoot, m_xml.name().toString()));
            }
        }
    }

    ReportPage readPage()
    {
        const Attributes a = attributes(
            {QStringLiteral("name"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("orientation"),
             QStringLiteral("left-margin"), QStringLiteral("top-margin"), QStringLiteral("right-margin"),
             QStringLiteral("bottom-margin"), QStringLiteral("columns"), QStringLiteral("column-width"),
             QStringLiteral("column-gap"), QStringLiteral("row-gap"), QStringLiteral("column-order")});
        // A fresh page supplies the fallbacks below, and writePage leaves out values equal to
        // these same defaults. Changing a default in ReportPage therefore changes the meaning of
        // templates already saved.
        ReportPage page;
        page.name = a.text(QStringLiteral("name"), QString());
        page.width = a.number(QStringLiteral("width"), page.width, 1, kReportMaxPaperLength);
        page.height = a.number(QStringLiteral("height"), page.height, 1, kReportMaxPaperLength);
        // The orientation is not stored, only held against the two lengths: a page of 297 x 210 mm
        // marked portrait is refused. A square page counts as portrait, since landscape needs a
        // width greater than the height.
        if (const std::optional<QString> o = a.text(QStringLiteral("orientation"))) {
            if (*o != QLatin1String("portrait") && *o != QLatin1String("landscape"))
                a.fail(QStringLiteral("\"orientation\" of <page> must be portrait or landscape, not \"%1\"").arg(*o));
            if ((*o == QLatin1String("landscape")) != page.landscape())
                a.fail(QStringLiteral("a %1 x %2 mm page is %3, not %4")
                           .arg(number(page.width), number(page.height),
                                page.landscape() ? QStringLiteral("landscape") : QStringLiteral("portrait"), *o));
        }
        page.leftMargin = a.number(QStringLiteral("left-margin"), page.leftMargin, 0, kMaxLength);
        page.topMargin = a.number(QStringLiteral("top-margin"), page.topMargin, 0, kMaxLength);
        page.rightMargin = a.number(QStringLiteral("right-margin"), page.rightMargin, 0, kMaxLength);
        page.bottomMargin = a.number(QStringLiteral("bottom-margin"), page.bottomMargin, 0, kMaxLength);
        // Room of exactly 0 is refused too, as with side margins of 100 and 110 mm on a width of
        // 210 mm. The column width and the room for data rows are both derived from these sizes.
        if (page.printableWidth() <= 0 || page.printableHeight() <= 0)
            a.fail(QStringLiteral("the margins leave no room on the %1 x %2 mm page")
                       .arg(number(page.width), number(page.height)));
        page.columns = a.integer(QStringLiteral("columns"), page.columns, 1, 100);
        page.columnWidth = a.number(QStringLiteral("column-width"), page.columnWidth, 0, kMaxLength);
        page.columnGap = a.number(QStringLiteral("column-gap"), page.columnGap, 0, kMaxLength);
        page.rowGap = a.number(QStringLiteral("row-gap"), page.rowGap, 0, kMaxLength);
        page.columnOrder = a.choice(QStringLiteral("column-order"), page.columnOrder, kColumnOrders);
        // Concerns columns that share the printable width: three columns with gaps of 95 mm on 190
        // mm give (190 - 190) / 3 = 0 and are refused. A column width above 0 is returned as
        // given.
        if (page.effectiveColumnWidth() <= 0)
            a.fail(QStringLiteral("the column gaps leave no room for the columns"));

        while (nextChild()) {
            if (m_xml.name() != QLatin1String("band"))
                failHere(QStringLiteral("<page> may hold only <band> elements, not <%1>").arg(m_xml.name().toString()));
            ReportBand band = readBand();
            // Tested before the band is added, because ReportPage::band returns the first match: a
            // second band of the same kind could not be reached through it.
            if (page.band(band.kind))
                failHere(QStringLiteral("a page may have only one %1 band").arg(nameOf(kBandKinds, band.kind)));
            page.bands.push_back(std::move(band));
        }
        return page;
    }

    ReportBand readBand()
    {
        const Attributes a = attributes(
            {QStringLiteral("kind"), QStringLiteral("name"), QStringLiteral("height"), QStringLiteral("data-set")});
        ReportBand band;
        // Asked for separately, as choice would otherwise fall back to a data band when the
        // attribute is absent.
        if (!a.has(QStringLiteral("kind")))
            a.fail(QStringLiteral("<band> needs the attribute \"kind\" (%1)").arg(namesOf(kBandKinds)));
        band.kind = a.choice(QStringLiteral("kind"), band.kind, kBandKinds);
        band.name = a.text(QStringLiteral("name"), QString());
        if (band.kind == ReportBandKind::Background) {
            if (a.has(QStringLiteral("height")))
                a.fail(QStringLiteral("a background band covers the page and has no height"));
        } else {
            // The lower limit of 0.1 mm keeps the divisor in ReportPage::dataRows above zero even
            // when there is no row gap. An absent height means the default of 10 mm.
            band.height = a.number(QStringLiteral("height"), band.height, 0.1, kMaxLength);
        }
        // A data band has to say what it repeats for. On the other kinds a data set is an error
        // rather than being ignored, so a band given the wrong kind is noticed.
        if (band.kind == ReportBandKind::Data)
            band.dataSet = a.required(QStringLiteral("data-set"));
        else if (a.has(QStringLiteral("data-set")))
            a.fail(QStringLiteral("only a data band has a data set"));
        while (nextChild())
            band.objects.push_back(readObject());
        return band;
    }

    ReportObject readObject()
    {
        const QString element = m_xml.name().toString();
        ReportObject o;
        bool known = false;
        for (const auto& nv : kObjectKinds) {
            if (element == QLatin1String(nv.name)) {
                o.kind = nv.value;
                known = true;
            }
        }
        if (!known)
            failHere(QStringLiteral("<band> may hold text, field, picture, line, rect and ellipse, not <%1>").arg(element));
        // Has to follow the search for the kind, since the permitted attributes differ: a line has
        // two end points where the other kinds have a position and a size.
        const Attributes a = attributes(allowedAttributes(o.kind));
        o.name = a.text(QStringLiteral("name"), QString());
        if (o.kind == ReportObjectKind::Line) {
            const double x1 = a.number(QStringLiteral("x1"), 0, -kMaxLength, kMaxLength);
            const double y1 = a.number(QStringLiteral("y1"), 0, -kMaxLength, kMaxLength);
            const double x2 = a.number(QStringLiteral("x2"), 0, -kMaxLength, kMaxLength);
            const double y2 = a.number(QStringLiteral("y2"), 0, -kMaxLength, kMaxLength);
            // The corners are not put in order, so the line keeps its direction: from (10, 5) to
            // (4, 5) gives a width of -6 and a height of 0. The other kinds cannot get a negative
            // size, as their lower limit is 0.
            o.geometry = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        } else {
            o.geometry = QRectF(a.number(QStringLiteral("x"), 0, -kMaxLength, kMaxLength),
                                a.number(QStringLiteral("y"), 0, -kMaxLength, kMaxLength),
                                a.number(QStringLiteral("width"), 0, 0, kMaxLength),
                                a.number(QStringLiteral("height"), 0, 0, kMaxLength));
        }
        // These three may be called for any kind: readText returns at once for kinds without text
        // and readFill for lines, while the pen applies to all.
        readText(a, o);
        readFill(a, o);
        readPen(a, o);
        if (o.kind == ReportObjectKind::Rect)
            o.radius = a.number(QStringLiteral("radius"), 0, 0, kMaxLength);

        if (o.kind == ReportObjectKind::Field) {
            o.dataSet = a.text(QStringLiteral("data-set"), QString());
            o.field = a.required(QStringLiteral("field"));
        }
        if (o.kind == ReportObjectKind::Picture) {
            o.file = a.text(QStringLiteral("file"), QString());
            o.dataSet = a.text(QStringLiteral("data-set"), QString());
            o.field = a.text(QStringLiteral("field"), QString());
            o.fit = a.choice(QStringLiteral("fit"), o.fit, kFits);
            // Equal means that both are empty or both are given, and either is an error: exactly
            // one source must be named.
            if (o.file.isEmpty() == o.field.isEmpty())
                a.fail(QStringLiteral("<picture> takes its picture either from a \"file\" or from a \"field\""));
            // After the test above, an empty field means that the picture comes from a file, for
            // which a data set has no use.
            if (!o.dataSet.isEmpty() && o.field.isEmpty())
                a.fail(QStringLiteral("<picture> names a data set but no field"));
        }

        // Both branches bring the stream to the object's end tag, as the loop in readBand needs.
        // For kinds other than text, nextChild has to return false at once; stray text between the
        // tags makes it throw.
        if (o.kind == ReportObjectKind::Text)
            o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        else if (nextChild())
            failHere(QStringLiteral("<%1> holds no elements").arg(element));
        // readElementText does not throw but sets the stream's error, and its text may then be
        // incomplete. The error is therefore reported before the expressions are looked at.
        if (m_xml.hasError())
            failHere(m_xml.errorString());
        if (o.kind == ReportObjectKind::Text)
            checkExpressions(o.text);
        return o;
    }

    void readText(const Attributes& a, ReportObject& o)
    {
        if (!o.drawsText())
            return;
        o.font.family = a.text(QStringLiteral("font-family"), o.font.family);
        if (o.font.family.trimmed().isEmpty())
            a.fail(QStringLiteral("\"font-family\" is empty"));
        o.font.size = a.number(QStringLiteral("font-size"), o.font.size, 1, kMaxFontSize);
        if (const std::optional<QString> style = a.text(QStringLiteral("font-style"))) {
            // The words add up and may be repeated. The word normal changes nothing, so "normal
            // bold" is bold, and an empty attribute leaves the font plain.
            for (const QString& word : style->split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (word == QLatin1String("bold"))
                    o.font.bold = true;
                else if (word == QLatin1String("italic"))
                    o.font.italic = true;
                else if (word == QLatin1String("underline"))
                    o.font.underline = true;
                else if (word != QLatin1String("normal"))
                    a.fail(QStringLiteral("\"font-style\" may hold bold, italic, underline or normal, not \"%1\"").arg(word));
            }
        }
        o.textColor = a.color(QStringLiteral("color"), o.textColor);
        o.hAlign = a.choice(QStringLiteral("align"), o.hAlign, kHAligns);
        o.vAlign = a.choice(QStringLiteral("valign"), o.vAlign, kVAligns);
        o.wordWrap = a.boolean(QStringLiteral("wrap"), o.wordWrap);
        o.shrinkToFit = a.boolean(QStringLiteral("shrink"), o.shrinkToFit);
        o.removeBlankLines = a.boolean(QStringLiteral("remove-blank-lines"), o.removeBlankLines);
        o.padding = a.number(QStringLiteral("padding"), o.padding, 0, kMaxLength);
    }

    void readFill(const Attributes& a, ReportObject& o)
    {
        if (o.kind == ReportObjectKind::Line)
            return;
        o.fill = a.color(QStringLiteral("fill"), o.fill);
        o.fill2 = a.color(QStringLiteral("fill2"), o.fill2);
        o.gradient = a.choice(QStringLiteral("gradient"), o.gradient, kGradients);
        // The word none counts as missing here, because it gives an invalid colour. Without a
        // gradient, fill2 may be given and is kept.
        if (o.gradient != ReportGradient::None && (!o.fill.isValid() || !o.fill2.isValid()))
            a.fail(QStringLiteral("a gradient runs from \"fill\" to \"fill2\"; both are needed"));
        if (const std::optional<QString> frame = a.text(QStringLiteral("frame"))) {
            if (*frame == QLatin1String("all")) {
                o.frame = FrameAll;
            } else if (*frame != QLatin1String("none")) {
                // The sides are combined bit by bit: "left top" gives 1 | 2 = 3. Naming all four
                // gives 15, the same value as the word all. That word is refused among sides,
                // since the table does not hold it.
                for (const QString& word : frame->split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    bool found = false;
                    for (const auto& nv : kFrameSides) {
                        if (word == QLatin1String(nv.name)) {
                            o.frame |= nv.value;
                            found = true;
                        }
                    }
                    if (!found)
                        a.fail(QStringLiteral("\"frame\" is all, none or sides among left, top, right, "
                                              "bottom, not \"%1\"")
                                   .arg(word));
                }
            }
        }
    }

    void readPen(const Attributes& a, ReportObject& o)
    {
        o.lineColor = a.color(QStringLiteral("line-color"), o.lineColor);
        o.lineWidth = a.number(QStringLiteral("line-width"), o.lineWidth, 0, 100);
        if (const std::optional<QString> style = a.text(QStringLiteral("line-style"))) {
            bool named = false;
            for (const auto& nv : kLineStyles) {
                if (*style == QLatin1String(nv.name)) {
                    o.lineStyle = nv.value;
                    named = true;
                }
            }
            // Text that is no style name is tried as lengths: "3 1.5" becomes a dash of 3 mm
            // followed by a gap of 1.5 mm.
            if (!named) {
                const QStringList parts = style->split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString& p : parts) {
                    bool ok = false;
                    const double d = p.toDouble(&ok);
                    // Written as a negated comparison so that nan, for which d > 0 is false, is
                    // refused together with zero and negative lengths.
                    if (!ok || !(d > 0) || d > kMaxLength)
                        a.fail(QStringLiteral("\"line-style\" is %1 or lengths of dashes and gaps in mm "
                                              "(\"3 1.5\"), not \"%2\"")
                                   .arg(namesOf(kLineStyles), *style));
                    o.dashPattern.append(d);
                }
                // An odd count would leave a dash without its gap. An empty attribute ends here as
                // well: it has no parts, so the loop above found nothing to refuse.
                if (parts.size() < 2 || parts.size() % 2 != 0)
                    a.fail(QStringLiteral("\"line-style\" needs pairs of dash and gap lengths, not \"%1\"").arg(*style));
                o.lineStyle = ReportLineStyle::Custom;
            }
        }
        // Unlike the dash lengths, the offset may be zero or negative.
        o.dashOffset = a.number(QStringLiteral("dash-offset"), o.dashOffset, -kMaxLength, kMaxLength);
    }

    // The text has been read to its end by now, so the position in the message is that of the
    // element's end tag and not of the bracket at fault.
    void checkExpressions(const QString& text)
    {
        const QString problem = reportTextProblem(text);
        if (!problem.isEmpty())
            failHere(problem);
    }

    QXmlStreamReader m_xml;
};

// -------------------------------------------------------------------------------------------
// Writing

class TemplateWriter {
public:
    // Writes straight into the caller's byte array, which has to outlive the writer.
    explicit TemplateWriter(QByteArray* out)
        : m_xml(out)
    {
        // The line breaks and indents this puts between elements are white space, which nextChild
        // passes over on reading.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write(const ReportTemplate& report)
    {
        m_xml.writeStartDocument();
        m_xml.writeComment(QStringLiteral(" Velmora report template; the format is described in REPORT_FORMAT.md "));
        m_xml.writeStartElement(kRoot);
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(report.version));
        if (!report.name.isEmpty())
            m_xml.writeAttribute(QStringLiteral("name"), report.name);
        // Has to come before the pages, because readRoot refuses a description that follows one.
        if (!report.description.isEmpty())
            m_xml.writeTextElement(QStringLiteral("description"), report.description);
        for (const ReportPage& page : report.pages)
            writePage(page);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void attr(const QString& name, const QString& value) { m_xml.writeAttribute(name, value); }
    void attrIfSet(const QString& name, const QString& value)
    {
        if (!value.isEmpty())
            attr(name, value);
    }
    // The comparison is exact, so a length that differs from the default by the smallest step is
    // still written and comes back unchanged.
    void numberIf(const QString& name, double value, double fallback)
    {
        if (value != fallback)
            attr(name, number(value));
    }
    // An invalid colour differs from a valid one. A line colour of none is therefore written as
    // that word, while a missing fill, whose default is itself invalid, is left out.
    void colorIf(const QString& name, const QColor& value, const QColor& fallback)
    {
        if (value != fallback)
            attr(name, colorText(value));
    }
    void boolIf(const QString& name, bool value, bool fallback)
    {
        if (value != fallback)
            attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    template <typename E, size_t N> void choiceIf(const QString& name, E value, E fallback, const NamedValue<E> (&table)[N])
    {
        if (value != fallback)
            attr(name, nameOf(table, value));
    }

    void writePage(const ReportPage& page)
    {
        const ReportPage d;
        m_xml.writeStartElement(QStringLiteral("page"));
        attrIfSet(QStringLiteral("name"), page.name);
        attr(QStringLiteral("width"), number(page.width));
        attr(QStringLiteral("height"), number(page.height));
        // Derived from the two lengths rather than stored, so it agrees with the test that
        // readPage makes.
        attr(QStringLiteral("orientation"), page.landscape() ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        numberIf(QStringLiteral("left-margin"), page.leftMargin, d.leftMargin);
        numberIf(QStringLiteral("top-margin"), page.topMargin, d.topMargin);
        numberIf(QStringLiteral("right-margin"), page.rightMargin, d.rightMargin);
        numberIf(QStringLiteral("bottom-margin"), page.bottomMargin, d.bottomMargin);
        if (page.columns != d.columns)
            attr(QStringLiteral("columns"), QString::number(page.columns));
        numberIf(QStringLiteral("column-width"), page.columnWidth, d.columnWidth);
        numberIf(QStringLiteral("column-gap"), page.columnGap, d.columnGap);
        numberIf(QStringLiteral("row-gap"), page.rowGap, d.rowGap);
        choiceIf(QStringLiteral("column-order"), page.columnOrder, d.columnOrder, kColumnOrders);
        for (const ReportBand& band : page.bands)
            writeBand(band);
        m_xml.writeEndElement();
    }

    void writeBand(const ReportBand& band)
    {
        m_xml.writeStartElement(QStringLiteral("band"));
        attr(QStringLiteral("kind"), nameOf(kBandKinds, band.kind));
        attrIfSet(QStringLiteral("name"), band.name);
        // readBand refuses a height on a background band and a data set on any band but a data
        // band, so each is written only where it is accepted.
        if (band.kind != ReportBandKind::Background)
            attr(QStringLiteral("height"), number(band.height));
        if (band.kind == ReportBandKind::Data)
            attr(QStringLiteral("data-set"), band.dataSet);
        for (const ReportObject& o : band.objects)
            writeObject(o);
        m_xml.writeEndElement();
    }

    void writeObject(const ReportObject& o)
    {
        // The defaults to compare with. They have to be those readObject starts from, so both
        // sides use a freshly made ReportObject.
        const ReportObject d;
        m_xml.writeStartElement(nameOf(kObjectKinds, o.kind));
        attrIfSet(QStringLiteral("name"), o.name);
        if (o.kind == ReportObjectKind::Line) {
            // right() is the left side plus the width, without any reordering, so a line that
            // starts at x = 10 with a width of -6 is written with x2 = 4 and keeps its direction.
            attr(QStringLiteral("x1"), number(o.geometry.left()));
            attr(QStringLiteral("y1"), number(o.geometry.top()));
            attr(QStringLiteral("x2"), number(o.geometry.right()));
            attr(QStringLiteral("y2"), number(o.geometry.bottom()));
        } else {
            attr(QStringLiteral("x"), number(o.geometry.x()));
            attr(QStringLiteral("y"), number(o.geometry.y()));
            attr(QStringLiteral("width"), number(o.geometry.width()));
            attr(QStringLiteral("height"), number(o.geometry.height()));
        }
        if (o.kind == ReportObjectKind::Field) {
            attrIfSet(QStringLiteral("data-set"), o.dataSet);
            attr(QStringLiteral("field"), o.field);
        }
        if (o.kind == ReportObjectKind::Picture) {
            attrIfSet(QStringLiteral("file"), o.file);
            attrIfSet(QStringLiteral("data-set"), o.dataSet);
            attrIfSet(QStringLiteral("field"), o.field);
            choiceIf(QStringLiteral("fit"), o.fit, d.fit, kFits);
        }
        // The tests on the kind here and below follow allowedAttributes: an attribute written for
        // a kind that may not carry it would make the saved file unreadable.
        if (o.drawsText()) {
            if (o.font.family != d.font.family)
                attr(QStringLiteral("font-family"), o.font.family);
            numberIf(QStringLiteral("font-size"), o.font.size, d.font.size);
            QStringList style;
            if (o.font.bold)
                style << QStringLiteral("bold");
            if (o.font.italic)
                style << QStringLiteral("italic");
            if (o.font.underline)
                style << QStringLiteral("underline");
            if (!style.isEmpty())
                attr(QStringLiteral("font-style"), style.join(QLatin1Char(' ')));
            colorIf(QStringLiteral("color"), o.textColor, d.textColor);
            choiceIf(QStringLiteral("align"), o.hAlign, d.hAlign, kHAligns);
            choiceIf(QStringLiteral("valign"), o.vAlign, d.vAlign, kVAligns);
            boolIf(QStringLiteral("wrap"), o.wordWrap, d.wordWrap);
            boolIf(QStringLiteral("shrink"), o.shrinkToFit, d.shrinkToFit);
            boolIf(QStringLiteral("remove-blank-lines"), o.removeBlankLines, d.removeBlankLines);
            numberIf(QStringLiteral("padding"), o.padding, d.padding);
        }
        if (o.kind != ReportObjectKind::Line) {
            colorIf(QStringLiteral("fill"), o.fill, d.fill);
            colorIf(QStringLiteral("fill2"), o.fill2, d.fill2);
            choiceIf(QStringLiteral("gradient"), o.gradient, d.gradient, kGradients);
            // The full frame has its own word. Other combinations are spelt out in the order of
            // the table: a frame of 5, left (1) and right (4), becomes "left right".
            if (o.frame == FrameAll) {
                attr(QStringLiteral("frame"), QStringLiteral("all"));
            } else if (o.frame != FrameNone) {
                QStringList sides;
                for (const auto& nv : kFrameSides) {
                    if (o.frame & nv.value)
                        sides << QString::fromLatin1(nv.name);
                }
                attr(QStringLiteral("frame"), sides.join(QLatin1Char(' ')));
            }
        }
        if (o.kind == ReportObjectKind::Rect)
            numberIf(QStringLiteral("radius"), o.radius, d.radius);
        colorIf(QStringLiteral("line-color"), o.lineColor, d.lineColor);
        numberIf(QStringLiteral("line-width"), o.lineWidth, d.lineWidth);
        // A pattern of 3 and 1.5 is written as "3 1.5", which readPen finds to be no style name
        // and splits at the blank into the same two lengths.
        if (o.lineStyle == ReportLineStyle::Custom) {
            QStringList parts;
            for (double v : o.dashPattern)
                parts << number(v);
            attr(QStringLiteral("line-style"), parts.join(QLatin1Char(' ')));
        } else {
            choiceIf(QStringLiteral("line-style"), o.lineStyle, d.lineStyle, kLineStyles);
        }
        numberIf(QStringLiteral("dash-offset"), o.dashOffset, d.dashOffset);
        // The text is the element's content and not an attribute. The stream writer escapes
        // ampersands and angle brackets, so it can be passed as it is.
        if (o.kind == ReportObjectKind::Text && !o.text.isEmpty())
            m_xml.writeCharacters(o.text);
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

// Returns an empty string when the brackets are in order, otherwise a message about the first
// problem from the left. Only the form is checked, not whether an expression names something that
// exists. A closing bracket outside an expression is ordinary text.
QString reportTextProblem(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('['))
            continue;
        // A doubled opening bracket starts no expression. This step moves onto the second bracket
        // and the loop then moves past it, so in "[[[a]" the third bracket opens the expression a.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            ++i;
            continue;
        }
        // The first closing bracket ends the expression, so expressions do not nest: "[a[b]" holds
        // the single expression "a[b".
        const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0)
            return QStringLiteral("the expression \"%1\" has no closing \"]\"").arg(text.mid(i, 30));
        if (text.mid(i + 1, end - i - 1).trimmed().isEmpty())
            return QStringLiteral("the text \"%1\" holds an empty expression \"[]\"").arg(text.left(40));
        // The loop adds one and goes on behind the closing bracket, so opening brackets inside the
        // expression are not examined again.
        i = end;
    }
    return QString();
}

ReportTemplate readReportXml(const QByteArray& xml, QString* error)
{
    // Declared outside the try block so that it still exists in the handler, where its position
    // tells how far reading got.
    TemplateReader reader(xml);
    try {
        ReportTemplate report = reader.read();
        if (error)
            error->clear();
        return report;
    } catch (const ReadError& e) {
        if (error)
            *error = reader.position() + QStringLiteral(": ") + e.message;
        // A fresh template, so that pages read before the fault do not reach the caller. An empty
        // result alone does not mean failure, as a root element without pages is accepted; the
        // error text decides.
        return ReportTemplate();
    }
}

QByteArray writeReportXml(const ReportTemplate& report)
{
    QByteArray out;
    // The writer is a temporary that ends with this statement, before the array is handed back.
    TemplateWriter(&out).write(report);
    return out;
}

ReportTemplate loadReportFile(const QString& path, QString* error)
{
    if (error)
        error->clear();
    ReportTemplate empty;
    // The path is recorded in the result on each way out of this function, whether the file is
    // missing, unreadable, faulty or read in full.
    empty.fileName = path;
    if (!QFileInfo::exists(path))
        return empty; // a missing template is an empty report, not a fault
    QString why;
    const QByteArray xml = readReportInputFile(path, kMaxTemplateBytes, &why);
    // Judged by the message and not by the bytes: an empty file gives no message here and goes on
    // to readReportXml, which refuses it because it has no root element.
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("The report template %1 cannot be read: %2").arg(path, why);
        return empty;
    }
    ReportTemplate report = readReportXml(xml, &why);
    report.fileName = path;
    if (!why.isEmpty() && error)
        *error = QStringLiteral("The report template %1 cannot be read: %2").arg(path, why);
    return report;
}

bool saveReportFile(const ReportTemplate& report, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place of the old one only on commit, so
    // a failure on the way leaves an existing template as it was.
    QSaveFile file(path);
    const QByteArray xml = writeReportXml(report);
    // The order of the tests matters: commit is reached only when the file was opened and all
    // bytes were accepted. If the chain stops earlier, the new content is discarded when the
    // object is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("The report template %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace vlm
