// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/BoardText.h"

#include "domain/board/BoardNode.h"
#include "domain/content/NodeStyle.h"
#include "domain/content/PropReading.h"
#include "domain/content/TextList.h"
#include "domain/content/TextMeasurer.h"
#include "domain/core/TextTrimming.h"

#include <QtCore/QHash>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace wexly::BoardText {

namespace {

// A measure is keyed by the font and measuring part ("h|15.0|0.0|sans"), the wrapping width
// when it has one, and the text. Kept apart, a lookup builds no string: the text is hashed and
// compared where it lies. A stored key shares the caller's text, as a copy would hold it.
constexpr qint64 noWidth = std::numeric_limits<qint64>::min();

// Two measures share an entry only when all three parts agree. A line's unwrapped width leaves the
// width at noWidth, which wrapWidth can never return because it stays within a million either way,
// so wrapped and unwrapped measures cannot meet.
struct MeasureKey {
    QString head;
    qint64 width = noWidth;
    QString text;

    // The width is compared first because it is the cheapest test, and the text, which may be
    // long, last. The hash below must use the same three members, or equal keys could land in
    // different places.
    friend bool operator==(const MeasureKey& a, const MeasureKey& b)
    {
        return a.width == b.width && a.head == b.head && a.text == b.text;
    }
    friend size_t qHash(const MeasureKey& key, size_t seed) { return qHashMulti(seed, key.head, key.width, key.text); }
};

// What a key counts against a cache's budget, and the key written out whole.
qsizetype keyCharacters(const QString& key) { return key.size(); }
qsizetype keyCharacters(const MeasureKey& key) { return key.head.size() + key.text.size(); }
QString writtenKey(const MeasureKey& key)
{
    // With head "h|15.0|0.0|sans", width 200 and text "Hi" this gives "h|15.0|0.0|sans|200|Hi"; a
    // key without a width leaves that part out.
    return key.width == noWidth ? key.head + u'|' + key.text
                                : key.head + u'|' + QString::number(key.width) + u'|' + key.text;
}
// A key as stored: text without a block of its own (raw or static data, capacity 0) is
// copied, since the key outlives the call.
void keepOwned(QString&) {}
void keepOwned(MeasureKey& key)
{
    if (key.text.capacity() == 0)
        key.text = QString(key.text.constData(), key.text.size());
}

// A process-wide map from a text key to a length, behind its own lock. The lock is held
// only for a lookup or an insert, never while measuring. A bounded cache is emptied when its
// keys pass the budget of characters: sized to keep every text of a large board, so that
// opening it again (or reading it after an outside change) measures nothing twice, while a
// few huge texts cannot hold much memory.
template <typename Key>
class LengthCache {
public:
    explicit LengthCache(qsizetype budget) : m_budget(budget) {}

    std::optional<double> find(const Key& key)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_map.constFind(key);
        if (it == m_map.constEnd())
            return std::nullopt;
        return *it;
    }
    double insert(Key key, double value)
    {
        // The copy is made before the lock is taken, so a long text does not hold up other
        // threads.
        keepOwned(key);
        const std::lock_guard lock(m_mutex);
        // The whole map goes at once, with no record of which entries are old. The new key is
        // stored even when it alone is longer than the budget; the next insert then empties the
        // map again.
        if (m_budget > 0 && m_characters + keyCharacters(key) > m_budget) {
            m_map.clear();
            m_characters = 0;
        }
        // Two threads can measure the same key at once and both arrive here. Only the first adds
        // its characters, so the count stays equal to what the map holds.
        if (!m_map.contains(key))
            m_characters += keyCharacters(key);
        m_map.insert(std::move(key), value);
        return value;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_map.clear();
        m_characters = 0;
    }
    qsizetype count()
    {
        const std::lock_guard lock(m_mutex);
        return m_map.size();
    }
    // Slow: what the key written out whole holds.
    std::optional<double> findWritten(const QString& written)
    {
        const std::lock_guard lock(m_mutex);
        // The whole key is built again for each entry while the lock is held, so this is no path
        // for ordinary measuring; find does the quick lookup.
        for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
            if (writtenKey(it.key()) == written)
                return it.value();
        }
        return std::nullopt;
    }

private:
    std::mutex m_mutex;
    QHash<Key, double> m_map;
    qsizetype m_budget; // in key characters; 0: never emptied
    qsizetype m_characters = 0;
};

// Holds three kinds of key: "pt|" for a size, weight and family, "nf|" for a ready-made font, and
// a role joined with its size key. The budget of 0 means that only clear empties it.
LengthCache<QString>& lineHeightCache()
{
    static LengthCache<QString> cache(0);
    return cache;
}

LengthCache<MeasureKey>& measureCache()
{
    // About 16 MB of keys: a 100k-node board's texts at their widths.
    static LengthCache<MeasureKey> cache(qsizetype(8) << 20);
    return cache;
}

// Looks up, measures on a miss, then stores. No lock is held while compute runs, so several
// threads may measure the same key together; this costs time but not correctness, as long as the
// key names everything that the result depends on.
template <typename Key, typename Compute>
double cached(LengthCache<Key>& cache, Key key, Compute&& compute)
{
    if (const auto hit = cache.find(key))
        return *hit;
    const double value = std::forward<Compute>(compute)();
    return cache.insert(std::move(key), value);
}

QString joined(std::initializer_list<QString> parts)
{
    QString key;
    for (const QString& part : parts) {
        key += part;
        key += u'|';
    }
    // Takes off the last separator. An empty part keeps its place: "title" and an empty size give
    // "title|".
    key.chop(1);
    return key;
}

// Widths past this are as good as unlimited; a width that is not a number wraps nothing.
constexpr double widestWrap = 1e6;

// The wrapping width as the cache keys hold it: truncated toward zero, and in range.
qint64 wrapWidth(double width)
{
    // NaN has to be caught before the conversion below, because turning NaN or a value out of
    // range into an integer is undefined in C++. Within range the fraction is dropped: 200.9
    // becomes 200 and -0.5 becomes 0.
    if (std::isnan(width) || width > widestWrap)
        return qint64(widestWrap);
    if (width < -widestWrap)
        return -qint64(widestWrap);
    return qint64(std::trunc(width));
}

// Puts into the key what the measurer is given: font name, size and letter spacing. Line spacing
// is added for heights only, since the width of a line does not depend on it. The natural line
// height is left out because styled derives it from the font.
QString styledHead(QStringView prefix, const Styled& styled, bool spacing)
{
    QString head = prefix.toString() + fontName(styled.font) + u'|' + keyNumber(styled.font.pointSizeF()) + u'|' +
                   keyNumber(styled.kern);
    if (spacing)
        head += u'|' + keyNumber(styled.lineSpacing);
    return head;
}

// Raised whenever the caches are emptied, so copies kept beside them know they are stale.
std::atomic<quint64> cacheGeneration{0};

// The part of a key that names a font: size, weight and family joined. Building it took
// longer than the lookup it serves, so each thread keeps the last few it built, with the
// font's line height once asked.
struct RecentFont {
    // The size is held as raw bits, so a lookup compares integers and a NaN size can match its own
    // entry, which a comparison of doubles would never allow.
    quint64 sizeBits = 0;
    int weight = -1;
    BoardFont family = BoardFont::sans;
    QString key;
    QString widthHead, heightHead; // the measure keys' heads: "w|" and "h|" before the key
    quint64 lineHeightGeneration = 0; // 0: not known
    double lineHeight = 0;
};

// Returns a slot of this thread's own table, so no lock is needed. The reference is good only
// until the slot is reused, after enough other fonts have been asked for; callers copy what they
// need before they measure.
RecentFont& recentFont(double pointSize, QFont::Weight weight, BoardFont family)
{
    // A board uses a few dozen fonts at most; when more come, the oldest entry makes way.
    thread_local std::array<RecentFont, 32> recent;
    thread_local std::size_t next = 0;
    quint64 bits;
    std::memcpy(&bits, &pointSize, sizeof bits); // bit for bit: -0 and NaNs keep their own keys
    for (RecentFont& r : recent) {
        // An unused slot has a null key and is skipped, so its default values cannot pass for a
        // font.
        if (!r.key.isNull() && r.sizeBits == bits && r.weight == int(weight) && r.family == family)
            return r;
    }
    RecentFont& slot = recent[next];
    next = (next + 1) % recent.size();
    QString key = keyNumber(pointSize) + u'|' + weightKey(weight) + u'|' + wexly::toString(family);
    // The whole entry is replaced. The two line height members are not listed and so return to 0,
    // which keeps the previous font's height from being taken for this one.
    slot = {bits, int(weight), family, key, QStringLiteral("w|") + key, QStringLiteral("h|") + key};
    return slot;
}

// Measures at the same whole width that the key holds. Widths 200.2 and 200.9 share an entry, and
// both must mean a layout at 200 whichever comes first. Zero and negative widths are measured at
// 1.
double measuringWidth(double width) { return std::max(double(wrapWidth(width)), 1.0); }

QFont familyFont(BoardFont family, double pointSize, QFont::Weight weight, bool italic = false)
{
    // A size that is not finite becomes 15, the body size of the node ladder; others are held to
    // 0.5...4000.
    const double size = std::isfinite(pointSize) ? clampedTo(pointSize, 0.5, 4000) : 15;
    return wexly::nsFont(family, size, weight, italic);
}

// Lines of a layout H high at line height L, counted whole.
double wholeLines(double height, double lineHeight, double slack)
{
    // Written as a negation so that a NaN line height is caught along with zero and negative ones.
    // Such input counts as one line.
    if (!(lineHeight > 0) || !std::isfinite(height))
        return 1;
    // The slack forgives a small excess: a height of 40.1 at line height 20 is 2.005 lines, which
    // a slack of 0.01 brings to 1.995 and so to 2, where no slack gives 3.
    return std::max(1.0, std::ceil(height / lineHeight - slack));
}

bool isStrong(const JSONObject& props)
{
    const QString* emphasis = stringProp(props, u"emphasis");
    return emphasis && *emphasis == u"strong";
}

std::optional<QString> stringOf(const JSONObject& props, QStringView key)
{
    const QString* value = stringProp(props, key);
    return value ? std::optional<QString>(*value) : std::nullopt;
}

QColor srgb(double red, double green, double blue) { return QColor::fromRgbF(float(red), float(green), float(blue)); }

} // namespace

// ---- size steps

const QList<SizeStep>& sizes()
{
    static const QList<SizeStep> steps{
        {QStringLiteral("small"), QStringLiteral("小")},      {QStringLiteral("body"), QStringLiteral("中")},
        {QStringLiteral("heading"), QStringLiteral("大")},    {QStringLiteral("display"), QStringLiteral("特大")},
        {QStringLiteral("huge"), QStringLiteral("超特大")},
    };
    return steps;
}

const QList<double>& nodeLadder()
{
    // In the order of sizes(), small to huge. step picks by position, so an entry put in the
    // middle would change what stored size keys mean.
    static const QList<double> ladder{12, 15, 24, 48, 96};
    return ladder;
}

const QList<double>& presetLadder()
{
    static const QList<double> ladder{12, 15, 22, 32};
    return ladder;
}

double step(QStringView key, const QList<double>& ladder)
{
    const auto at = [&](qsizetype index) {
        if (ladder.isEmpty())
            return 15.0;
        // A ladder shorter than the asked position gives its last entry, so the index cannot run
        // past the end.
        return ladder.at(std::min(index, ladder.size() - 1));
    };
    if (key == u"small")
        return at(0);
    if (key == u"heading")
        return at(2);
    if (key == u"display")
        return at(3);
    // On the four-step preset ladder "huge" shares the last size with "display", 32; on the node
    // ladder it is 96.
    if (key == u"huge")
        return at(ladder.size() == 4 ? 3 : 4);
    // "body" ends here, and so does any key that is not known: 15 on both ladders.
    return at(1);
}

bool isHeadingSize(QStringView key) { return key == u"heading" || key == u"display" || key == u"huge"; }

// ---- node fonts

std::optional<Material> material(NodeKind kind)
{
    switch (kind) {
    case NodeKind::text:
        return Material::text;
    case NodeKind::note:
        return Material::note;
    case NodeKind::shape:
        return Material::shape;
    case NodeKind::table:
        return Material::table;
    default:
        return std::nullopt;
    }
}

std::optional<double> explicitFontSize(const JSONObject& props)
{
    const auto size = finiteNumber(props, u"fontSize");
    if (!size)
        return std::nullopt;
    // The limits are the first and last of fontSizeSteps, so the size controls and stored sizes
    // cover the same range. A stored 1000 is read as 400.
    return clampedTo(*size, 6, 400);
}

QString defaultSizeKey(Material material)
{
    return material == Material::table ? QStringLiteral("small") : QStringLiteral("body");
}

QString sizeKey(const JSONObject& props, Material material)
{
    if (const QString* size = stringProp(props, u"size"))
        return *size;
    return defaultSizeKey(material);
}

// The material makes no difference to the size of a given key; it only chooses the default key
// when the props have none.
double pointSize(const QString& sizeKey, Material) { return step(sizeKey, nodeLadder()); }

namespace {

// The size key read in place: the prop, or the material's default.
QStringView sizeKeyView(const JSONObject& props, Material material)
{
    // The view points into the string that props holds, so it must not be kept after props changes
    // or goes away. sizeKey returns a copy for callers that need to keep it.
    if (const QString* size = stringProp(props, u"size"))
        return *size;
    return material == Material::table ? QStringView(u"small") : QStringView(u"body");
}

QFont::Weight weight(QStringView key, const JSONObject& props, Material material)
{
    // Strong text is decided before the material: Bold at "display" and "huge", DemiBold at other
    // sizes. Otherwise a shape is Medium at every size, a text is DemiBold from "heading" up, and
    // notes and tables are Normal.
    if (isStrong(props))
        return key == u"display" || key == u"huge" ? QFont::Bold : QFont::DemiBold;
    switch (material) {
    case Material::text:
        return isHeadingSize(key) ? QFont::DemiBold : QFont::Normal;
    case Material::shape:
        return QFont::Medium;
    case Material::note:
    case Material::table:
        break;
    }
    return QFont::Normal;
}

} // namespace

double pointSize(const JSONObject& props, Material material)
{
    // An explicit size replaces the ladder size but has no say in the weight, which still follows
    // the size key. A text with fontSize 60 and no size key is drawn at 60 in Normal weight.
    if (const auto size = explicitFontSize(props))
        return *size;
    return step(sizeKeyView(props, material), nodeLadder());
}

QFont::Weight weight(const JSONObject& props, Material material)
{
    return weight(sizeKeyView(props, material), props, material);
}

Metrics metrics(const JSONObject& props, Material material)
{
    // The size key is read once for both.
    const QStringView key = sizeKeyView(props, material);
    const std::optional<double> size = explicitFontSize(props);
    // Must give the same pair as pointSize and weight called one by one, because measuring uses
    // this and the fonts for drawing are built from those.
    return {size ? *size : step(key, nodeLadder()), weight(key, props, material)};
}

BoardFont family(const JSONObject& props)
{
    const QString* name = stringProp(props, u"font");
    // A missing name and a name that boardFontFromString does not know both mean sans.
    return name ? boardFontFromString(*name).value_or(BoardFont::sans) : BoardFont::sans;
}

QFont nsFont(const JSONObject& props, Material material)
{
    const JSONValue* italic = props.find(u"italic");
    // Only a true boolean slants the text; a number or a string under "italic" counts as upright.
    return familyFont(family(props), pointSize(props, material), weight(props, material),
                      italic && italic->isBool() && italic->boolean());
}

QFont font(const JSONObject& props, Material material)
{
    const JSONValue* italic = props.find(u"italic");
    const bool slanted = italic && italic->isBool() && italic->boolean();
    // Other families and slanted text need the family lookup in nsFont. Plain upright sans, the
    // remaining case, takes the system font directly.
    if (family(props) != BoardFont::sans || slanted)
        return nsFont(props, material);
    QFont::Weight w = weight(props, material);
    if (w != QFont::Bold && w != QFont::DemiBold && w != QFont::Medium)
        w = QFont::Normal;
    return systemFont(pointSize(props, material), w);
}

QFont nsFont(const QString& sizeKey)
{
    return systemFont(step(sizeKey, nodeLadder()), isHeadingSize(sizeKey) ? QFont::DemiBold : QFont::Normal);
}

// ---- line heights

double lineHeight(double pointSize, QFont::Weight weight, BoardFont family)
{
    // Read before the lookup: emptied meanwhile, the copy below counts as stale.
    const quint64 generation = cacheGeneration.load(std::memory_order_acquire) + 1;
    RecentFont& recent = recentFont(pointSize, weight, family);
    // The remembered number is the counter plus one, so it is at least 1, and the 0 of a fresh
    // slot can never match.
    if (recent.lineHeightGeneration == generation)
        return recent.lineHeight;
    // Builds a new string from the slot's key, since the slot may belong to another font by the
    // time the height is stored.
    QString key = QStringLiteral("pt|") + recent.key;
    const double height = cached(lineHeightCache(), std::move(key), [&] {
        // Rounded up to a whole point, so block heights made of these lines are whole numbers too.
        // The font is upright: italic is neither in the key nor in the measure.
        return std::ceil(textMeasurer()->defaultLineHeight(familyFont(family, pointSize, weight)));
    });
    RecentFont& slot = recentFont(pointSize, weight, family); // measuring may have reused the slot
    slot.lineHeight = height;
    slot.lineHeightGeneration = generation;
    return height;
}

double naturalLineHeight(const QFont& font)
{
    // Takes any ready-made font, so the key spells out family, weight, slant and size instead of a
    // board family. Letter spacing is not part of it.
    const QString key = QStringLiteral("nf|") + joined({fontName(font), keyNumber(font.pointSizeF())});
    return cached(lineHeightCache(), key, [&] { return std::ceil(textMeasurer()->defaultLineHeight(font)); });
}

// ---- styled

std::optional<Styled> styled(const JSONObject& props, Material material)
{
    const JSONValue* value = props.find(u"style");
    if (!value || !value->isObject())
        return std::nullopt;
    // Most styles only paint: they need no base font built.
    const NodeStyle style = NodeStyle::textFields(value);
    // The same test stands in the overload below, which can also be called directly. Here it saves
    // building the base font when the style has nothing that alters the measure.
    if (!style.hasTextFont() && !style.lineHeight && !style.letterSpacing)
        return std::nullopt;
    return styled(nsFont(props, material), style);
}

std::optional<Styled> styled(const QFont& base, const NodeStyle& style)
{
    if (!style.hasTextFont() && !style.lineHeight && !style.letterSpacing)
        return std::nullopt;
    Styled result;
    result.font = style.hasTextFont() ? style.nsFont(base) : base;
    // Taken from the font after the style is applied, because a style that changes the font also
    // changes its line height.
    const double natural = naturalLineHeight(result.font);
    double target = natural;
    // The style's line height is a multiple of the point size and can only open lines up. At size
    // 20 with a natural height of 24, a factor of 1.5 asks for 30 and leaves a spacing of 6; a
    // factor of 1 asks for 20, so 24 stays and the spacing is 0.
    if (style.lineHeight)
        target = std::max(natural, *style.lineHeight * result.font.pointSizeF());
    result.lineHeight = natural;
    result.lineSpacing = std::max(target - natural, 0.0);
    result.kern = style.letterSpacing.value_or(0);
    return result;
}

QFont attributes(const Styled& styled)
{
    QFont font(styled.font);
    // The spacing goes on a copy made for drawing. Measuring passes styled.font and styled.kern
    // separately, so the letter spacing must not be put into styled.font as well, or it could
    // count twice.
    if (styled.kern != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, styled.kern);
    return font;
}

// ---- alignment and colour

Alignment alignment(const JSONObject& props, TextAlign defaultAlign)
{
    TextAlign align = defaultAlign;
    if (const QString* name = stringProp(props, u"align"))
        fromString(*name, align);
    // Leading and trailing follow the reading direction: Qt swaps the sides for right-to-left
    // text.
    switch (align) {
    case TextAlign::left:
        break;
    case TextAlign::center:
        return {Qt::AlignHCenter, Qt::AlignHCenter};
    case TextAlign::right:
        return {Qt::AlignTrailing, Qt::AlignTrailing};
    }
    return {Qt::AlignLeading, Qt::AlignLeading};
}

std::optional<ThemeColor> nsColor(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    if (name->startsWith(u'#') && name->size() > 1) {
        quint64 value = 0;
        bool valid = true;
        for (qsizetype i = 1; i < name->size() && valid; ++i) {
            const char16_t c = name->at(i).unicode();
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            // The hex digits are read as one number. A bad character adds 0 here and ends the loop
            // through valid, and the limit of 32 bits stops a long name before the value could
            // overflow.
            value = value * 16 + quint64(std::max(digit, 0));
            valid = digit >= 0 && value <= 0xFFFFFFFFull;
        }
        if (valid) {
            // Only the low 24 bits are used: "#ff8000" gives 255, 128 and 0.
            const QColor color = QColor::fromRgb(int((value >> 16) & 255), int((value >> 8) & 255), int(value & 255));
            return ThemeColor::fixed(color);
        }
    }
    if (*name == u"red")
        return ThemeColor{srgb(1, 0.231, 0.188), srgb(1, 0.271, 0.227)};
    if (*name == u"orange")
        return ThemeColor{srgb(1, 0.584, 0), srgb(1, 0.624, 0.039)};
    if (*name == u"purple")
        return ThemeColor{srgb(0.686, 0.322, 0.871), srgb(0.749, 0.353, 0.949)};
    return std::nullopt;
}

ThemeColor color(const std::optional<QString>& name)
{
    // Hex colours and the names nsColor knows come first. A missing or unknown name ends as the
    // ordinary text colour, so the caller always has something to draw with.
    if (const auto platform = nsColor(name))
        return *platform;
    if (!name)
        return ThemeColor::text();
    if (*name == u"gray")
        return ThemeColor::text2();
    if (*name == u"yellow" || *name == u"green" || *name == u"blue" || *name == u"pink")
        return ThemeColor::noteColor(*name);
    return ThemeColor::text();
}

JSONObject style(const JSONObject& props)
{
    JSONObject result;
    // Only these two props reach the functions that take a role. An explicit size, a font family
    // or a slant on the node has no effect there, and emphasis is read from the node itself.
    for (QStringView key : {u"size", u"color"}) {
        if (const JSONValue* value = props.find(key))
            result.insert(key.toString(), *value);
    }
    return result;
}

// ---- measuring

double measuredWidth(const QString& text, double pointSize, QFont::Weight weight, BoardFont family)
{
    // Returns before a key is built, so empty text takes no room in the cache.
    if (text.isEmpty())
        return 0;
    // The key holds a copy of the head: measuring may reuse the font's slot.
    return cached(measureCache(), MeasureKey{recentFont(pointSize, weight, family).widthHead, noWidth, text}, [&] {
        return std::ceil(textMeasurer()->lineWidth(text, familyFont(family, pointSize, weight), 0));
    });
}

double measuredHeight(const QString& text, double pointSize, QFont::Weight weight, double width, BoardFont family)
{
    const double line = lineHeight(pointSize, weight, family);
    // Empty text still takes one line, so an empty block does not collapse.
    if (text.isEmpty())
        return line;
    return cached(measureCache(), MeasureKey{recentFont(pointSize, weight, family).heightHead, wrapWidth(width), text},
                  [&] {
        const double height = textMeasurer()->wrappedHeight(text, familyFont(family, pointSize, weight), 0,
                                                             measuringWidth(width));
        // The height is whole lines of the rounded line height, not the raw layout height. With a
        // natural line of 19.4, rounded to 20, two lines lay out 38.8 high; 38.8 / 20 rounds up to
        // 2 lines, so the result is 40.
        return line * wholeLines(height, line, 0);
    });
}

double measuredWidth(const QString& text, const Styled& styled)
{
    if (text.isEmpty())
        return 0;
    return cached(measureCache(), MeasureKey{styledHead(u"sw|", styled, false), noWidth, text},
                  [&] { return std::ceil(textMeasurer()->lineWidth(text, styled.font, styled.kern)); });
}

double measuredHeight(const QString& text, const Styled& styled, double width)
{
    // Empty text is measured as one space, which yields one styled line. The key uses the space
    // too, so both share an entry.
    const QString measuredText = text.isEmpty() ? QStringLiteral(" ") : text;
    return cached(measureCache(), MeasureKey{styledHead(u"sh|", styled, true), wrapWidth(width), measuredText}, [&] {
        const double height =
            textMeasurer()->wrappedHeight(measuredText, styled.font, styled.kern, measuringWidth(width));
        const double lines = wholeLines(height, styled.lineHeight, 0.01);
        // The spacing stands between lines, not after the last: three lines of 24 with a spacing
        // of 6 give 72 + 12 = 84.
        return styled.lineHeight * lines + styled.lineSpacing * (lines - 1);
    });
}

double fittedHeight(const QString& text, const JSONObject& props, double width)
{
    // Lists are tested first and are measured item by item with the plain font metrics, so the
    // style object plays no part in their height.
    if (TextList::style(props))
        return listHeight(text, props, width);
    // The least width is 8, the same as in autoSize and for list items, so a very narrow or
    // negative width still leaves room to wrap in.
    const double w = std::max(width, 8.0);
    if (const auto style = styled(props, Material::text))
        return measuredHeight(text, *style, w);
    const Metrics m = metrics(props, Material::text);
    return measuredHeight(text.isEmpty() ? QStringLiteral(" ") : text, m.pointSize, m.weight, w, family(props));
}

Size autoSize(const QString& text, const JSONObject& props)
{
    if (TextList::style(props))
        return listAutoSize(text, props);
    const QString whole = text.isEmpty() ? QStringLiteral(" ") : text;
    const auto style = styled(props, Material::text);
    const Metrics m = metrics(props, Material::text);
    const BoardFont f = family(props);
    double width = 8;
    // Only the line breaks in the text count here, as nothing wraps: the widest line sets the
    // width, and never less than 8.
    for (const QString& line : whole.split(u'\n'))
        width = std::max(width, style ? measuredWidth(line, *style) : measuredWidth(line, m.pointSize, m.weight, f));
    // Measured one point wider than the widest line, so that line does not wrap through rounding.
    // The returned width is without that point: lines of 80 and 120 are measured at 121 and give a
    // width of 120.
    const double height =
        style ? measuredHeight(whole, *style, width + 1) : measuredHeight(whole, m.pointSize, m.weight, width + 1, f);
    return {width, height};
}

Size pathBlockSize(const QString& text)
{
    QStringList paths;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        // Cuts the piece from start up to end. Blank pieces are dropped, so the empty one between
        // the two characters of a CR LF break does not count as a path.
        const QString path = trimmedSpacesAndTabs(QStringView(text).mid(start, end - start));
        if (!path.isEmpty())
            paths.append(path);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029) {
            take(i);
            start = i + 1;
        }
    }
    // The last path has no break after it and would be lost without this call.
    take(text.size());
    if (paths.isEmpty())
        return {0, 20};
    double widest = 0;
    for (QString path : paths) {
        // Trailing slashes are removed so that "/usr/local/" is named "local" and not left without
        // a name. The length test keeps a lone "/" whole.
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        const qsizetype slash = path.size() > 1 ? path.lastIndexOf(u'/') : -1;
        const QString name = path.mid(slash + 1);
        // "/usr/local/bin" splits into "bin" and "/usr/local", "/tmp" into "tmp" and "/", while
        // "notes" and a lone "/" have no folder.
        const QString folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
        double chip = measuredWidth(name, 11, QFont::Medium, BoardFont::sans);
        if (!folder.isEmpty())
            chip += measuredWidth(folder, 10, QFont::Normal, BoardFont::sans) + 6;
        // The fixed parts add 32 to the text. A name 40 wide with a folder 60 wide comes to 40 +
        // 66 + 32 = 138, the 66 including the gap of 6.
        widest = std::max(widest, chip + 12 + 6 + 14);
    }
    const double n = double(paths.size());
    // Each path takes a row of 20 with 4 between rows, so three paths are 60 + 8 = 68 high.
    return {std::ceil(widest), 20 * n + 4 * (n - 1)};
}

double listHeight(const QString& text, const JSONObject& props, double width)
{
    const Metrics m = metrics(props, Material::text);
    const BoardFont f = family(props);
    double height = 0;
    for (const TextList::Line& line : TextList::lines(text)) {
        const QString item = line.text.isEmpty() ? QStringLiteral(" ") : line.text;
        // Each item wraps in what its indent leaves of the width, at least 8. Items are measured
        // apart and added up, so an edit to one item leaves the cached measures of the others in
        // use.
        height += measuredHeight(item, m.pointSize, m.weight, std::max(width - TextList::leading(line.level), 8.0), f);
    }
    return height;
}

Size listAutoSize(const QString& text, const JSONObject& props)
{
    const Metrics m = metrics(props, Material::text);
    const BoardFont f = family(props);
    double width = 8;
    for (const TextList::Line& line : TextList::lines(text))
        width = std::max(width, TextList::leading(line.level) + measuredWidth(line.text, m.pointSize, m.weight, f));
    return {width, listHeight(text, props, width) + 1};
}

// ---- preset-part text

double pointSize(const QString& role, const JSONObject& style)
{
    // A size key overrides the role's own size and is read on the preset ladder, where "heading"
    // is 22 rather than the 24 of a node.
    if (const QString* size = stringProp(style, u"size"))
        return step(*size, presetLadder());
    if (role == u"title")
        return 13;
    if (role == u"path")
        return 11;
    return 11.5;
}

QFont::Weight weight(const QString& role, const JSONObject& style)
{
    const QString* size = stringProp(style, u"size");
    // The whole condition is worked out before the choice. A title is DemiBold at every size;
    // other roles only at "heading", so "display" is Normal for them.
    return (size && *size == u"heading") || role == u"title" ? QFont::DemiBold : QFont::Normal;
}

double lineHeight(const QString& role, const JSONObject& style)
{
    const QString* size = stringProp(style, u"size");
    // Role and size key are all that the font is built from, so they are enough for the key; the
    // colour in the style does not affect the height.
    const QString key = joined({role, size ? *size : QString()});
    return cached(lineHeightCache(), key, [&] { return std::ceil(textMeasurer()->defaultLineHeight(nsFont(role, style))); });
}

QFont nsFont(const QString& role, const JSONObject& style) { return systemFont(pointSize(role, style), weight(role, style)); }

QFont font(const QString& role, const JSONObject& style) { return nsFont(role, style); }

ThemeColor color(const QString& role, const JSONObject& style)
{
    if (const QString* name = stringProp(style, u"color"))
        return color(std::optional<QString>(*name));
    return role == u"title" || role == u"value" ? ThemeColor::text() : ThemeColor::text2();
}

QFont editorFont(const BoardNode& node)
{
    const auto role = node.role();
    // A role counts here only on a text node. Other nodes, and texts without a role, are edited in
    // the font that their own props give.
    if (node.kind == NodeKind::text && role) {
        const JSONObject partStyle = style(node.props);
        const bool strong = node.emphasis() == TextEmphasis::strong;
        return systemFont(pointSize(*role, partStyle), strong ? QFont::DemiBold : weight(*role, partStyle));
    }
    return nsFont(node.props, Material::text);
}

DrawingStyle style(const BoardNode& node)
{
    DrawingStyle result;
    if (const auto role = node.role()) {
        // The part's font, colour and line height all come from this one reduced set, so they
        // agree with each other and with editorFont.
        const JSONObject partStyle = style(node.props);
        const bool strong = node.emphasis() == TextEmphasis::strong;
        result.font = systemFont(pointSize(*role, partStyle), strong ? QFont::DemiBold : weight(*role, partStyle));
        result.color = color(*role, partStyle);
        result.lineHeight = lineHeight(*role, partStyle);
    } else {
        const Metrics m = metrics(node.props, Material::text);
        result.font = font(node.props, Material::text);
        result.color = color(stringOf(node.props, u"color"));
        // The same formula as in lineHeight, upright font included, so drawn lines stand as far
        // apart as measuredHeight counted them.
        result.lineHeight =
            std::ceil(textMeasurer()->defaultLineHeight(familyFont(family(node.props), m.pointSize, m.weight)));
    }
    // Applied after both branches, so muting fades whichever colour was chosen, the role's or the
    // node's.
    if (node.emphasis() == TextEmphasis::muted)
        result.color = result.color.withOpacity(0.55);
    return result;
}

// ---- size controls

const QList<double>& fontSizeSteps()
{
    static const QList<double> steps{6,  8,  9,  10, 11, 12, 13, 14,  15,  16,  18,  20,  24,  28,
                                     32, 36, 40, 48, 56, 64, 72, 96, 128, 160, 200, 256, 320, 400};
    return steps;
}

double steppedFontSize(double size, bool up)
{
    const QList<double>& steps = fontSizeSteps();
    if (up) {
        for (double s : steps) {
            // The margin lets a size that is nearly a step count as that step: 14.995 goes up to
            // 16, not to 15. From 15.5, up gives 16 and down gives 15.
            if (s > size + 0.01)
                return s;
        }
        // At or past the largest step the size stays at 400, and going down it ends at 6, so a
        // step never leaves the range.
        return 400;
    }
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (*it < size - 0.01)
            return *it;
    }
    return 6;
}

QString fontSizeLabel(double size)
{
    // Whole sizes show no decimals: 15 gives "15", 11.5 gives "11.5", and 12.34 is shortened to
    // "12.3".
    if (std::isfinite(size) && std::trunc(size) == size)
        return QString::asprintf("%.0f", size);
    return QString::asprintf("%.1f", size);
}

// ---- caches

QString weightKey(QFont::Weight weight)
{
    // The weights on the -1...1 scale that board keys have always used, by CSS weight.
    static constexpr std::array<std::pair<int, double>, 9> scale{{{100, -0.8},
                                                                  {200, -0.6},
                                                                  {300, -0.4},
                                                                  {400, 0.0},
                                                                  {500, 0.23},
                                                                  {600, 0.3},
                                                                  {700, 0.4},
                                                                  {800, 0.56},
                                                                  {900, 0.62}}};
    const int w = int(weight);
    auto best = scale.front();
    for (const auto& entry : scale) {
        // The nearest weight wins. On a tie the lighter one stays, because only a smaller distance
        // replaces it: 450 lies between 400 and 500 and is taken as 400.
        if (std::abs(entry.first - w) < std::abs(best.first - w))
            best = entry;
    }
    return keyNumber(best.second);
}

QString fontName(const QFont& font)
{
    // Joins family and numeric weight, as in "Klee One-400", with "-Italic" for a slanted font.
    // Size and letter spacing are not included, so keys built from this name must add them where
    // they matter.
    QString name = font.family() + u'-' + QString::number(int(font.weight()));
    if (font.italic())
        name += QStringLiteral("-Italic");
    return name;
}

void clearCaches()
{
    // The maps are emptied before the counter goes up. A thread that reads the new number then
    // looks in maps already cleared; in the other order it could take an old height and remember
    // it as current.
    lineHeightCache().clear();
    measureCache().clear();
    cacheGeneration.fetch_add(1, std::memory_order_acq_rel);
}

qsizetype measureCacheCount() { return measureCache().count(); }

std::optional<double> cachedMeasure(const QString& key) { return measureCache().findWritten(key); }

// Expects the whole stored key with its prefix, such as "pt|15.0|0.0|sans".
std::optional<double> cachedLineHeight(const QString& key) { return lineHeightCache().find(key); }

} // namespace wexly::BoardText
