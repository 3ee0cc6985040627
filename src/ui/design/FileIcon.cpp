// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/FileIcon.h"

#include <QtCore/QFile>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtSvg/QSvgRenderer>

#include <array>
#include <utility>

namespace wexly {

namespace {

using Entry = std::pair<const char16_t*, const char16_t*>;

// Chooses an icon for a file from its name alone and loads that icon as an SVG. The name is cut to
// its last path component, lowercased, and tried against whole names, then the tsconfig rule, then
// prefixes, then the extension, and the first match wins. The resulting icon name is the key under
// which FileIconCache keeps the loaded image or remembers that it could not be loaded. The keys in
// these tables must be lowercase, because the lookup compares them exactly with the lowercased
// name.
constexpr std::array exactNames{
    Entry{u"package.json", u"nodejs"},
    Entry{u"package-lock.json", u"lock"},
    Entry{u"yarn.lock", u"lock"},
    Entry{u"pnpm-lock.yaml", u"lock"},
    Entry{u"package.resolved", u"lock"},
    Entry{u"podfile.lock", u"lock"},
    Entry{u"cargo.lock", u"lock"},
    Entry{u"gemfile.lock", u"lock"},
    Entry{u"dockerfile", u"docker"},
    Entry{u"docker-compose.yml", u"docker"},
    Entry{u"docker-compose.yaml", u"docker"},
    Entry{u".dockerignore", u"docker"},
    Entry{u".gitignore", u"git"},
    Entry{u".gitattributes", u"git"},
    Entry{u".gitmodules", u"git"},
    Entry{u".env", u"tune"},
    Entry{u".env.local", u"tune"},
    Entry{u".env.development", u"tune"},
    Entry{u".env.production", u"tune"},
    Entry{u".env.example", u"tune"},
    Entry{u".editorconfig", u"settings"},
    Entry{u"makefile", u"makefile"},
    Entry{u"gnumakefile", u"makefile"},
    Entry{u"cmakelists.txt", u"cmake"},
    Entry{u".eslintrc", u"eslint"},
    Entry{u".eslintrc.json", u"eslint"},
    Entry{u".eslintrc.js", u"eslint"},
    Entry{u".eslintrc.cjs", u"eslint"},
    Entry{u"eslint.config.js", u"eslint"},
    Entry{u"eslint.config.mjs", u"eslint"},
    Entry{u"eslint.config.ts", u"eslint"},
    Entry{u".prettierrc", u"prettier"},
    Entry{u".prettierrc.json", u"prettier"},
    Entry{u".prettierrc.js", u"prettier"},
    Entry{u"prettier.config.js", u"prettier"},
    Entry{u"prettier.config.mjs", u"prettier"},
};

// Matched against the start of the name and tried in this order. The trailing full stop in the
// config entries leaves the file's extension open, while "readme" also takes names such as
// "readme.txt" before their extension is looked at.
constexpr std::array prefixes{
    Entry{u"next.config.", u"next"},
    Entry{u"vite.config.", u"vite"},
    Entry{u"tailwind.config.", u"tailwindcss"},
    Entry{u"readme", u"readme"},
};

// Keys are written without the full stop, as extensionOf() returns them. Only the last extension
// counts, so "archive.tar.gz" is looked up as "gz".
constexpr std::array extensions{
    Entry{u"swift", u"swift"},
    Entry{u"ts", u"typescript"}, Entry{u"mts", u"typescript"}, Entry{u"cts", u"typescript"},
    Entry{u"js", u"javascript"}, Entry{u"mjs", u"javascript"}, Entry{u"cjs", u"javascript"},
    Entry{u"jsx", u"react"},
    Entry{u"tsx", u"react_ts"},
    Entry{u"html", u"html"}, Entry{u"htm", u"html"},
    Entry{u"css", u"css"},
    Entry{u"scss", u"sass"}, Entry{u"sass", u"sass"},
    Entry{u"json", u"json"}, Entry{u"jsonc", u"json"},
    Entry{u"md", u"markdown"}, Entry{u"markdown", u"markdown"}, Entry{u"mdx", u"markdown"},
    Entry{u"py", u"python"},
    Entry{u"yml", u"yaml"}, Entry{u"yaml", u"yaml"},
    Entry{u"toml", u"toml"},
    Entry{u"go", u"go"},
    Entry{u"rs", u"rust"},
    Entry{u"java", u"java"},
    Entry{u"kt", u"kotlin"}, Entry{u"kts", u"kotlin"},
    Entry{u"c", u"c"}, Entry{u"m", u"c"},
    Entry{u"cpp", u"cpp"}, Entry{u"cc", u"cpp"}, Entry{u"cxx", u"cpp"}, Entry{u"hpp", u"cpp"}, Entry{u"mm", u"cpp"},
    Entry{u"h", u"h"},
    Entry{u"rb", u"ruby"},
    Entry{u"php", u"php"},
    Entry{u"sh", u"console"}, Entry{u"bash", u"console"}, Entry{u"zsh", u"console"}, Entry{u"fish", u"console"},
    Entry{u"png", u"image"}, Entry{u"jpg", u"image"}, Entry{u"jpeg", u"image"}, Entry{u"gif", u"image"},
    Entry{u"webp", u"image"}, Entry{u"heic", u"image"}, Entry{u"ico", u"image"}, Entry{u"bmp", u"image"},
    Entry{u"tiff", u"image"},
    Entry{u"svg", u"svg"},
    Entry{u"pdf", u"pdf"},
    Entry{u"xml", u"xml"}, Entry{u"plist", u"xml"}, Entry{u"entitlements", u"xml"}, Entry{u"xib", u"xml"},
    Entry{u"storyboard", u"xml"},
    Entry{u"vue", u"vue"},
    Entry{u"svelte", u"svelte"},
    Entry{u"lua", u"lua"},
    Entry{u"astro", u"astro"},
    Entry{u"prisma", u"prisma"},
    Entry{u"graphql", u"graphql"}, Entry{u"gql", u"graphql"},
    Entry{u"cs", u"csharp"}, Entry{u"csx", u"csharp"},
    Entry{u"dart", u"dart"},
    Entry{u"ex", u"elixir"}, Entry{u"exs", u"elixir"},
    Entry{u"hs", u"haskell"},
    Entry{u"scala", u"scala"}, Entry{u"sc", u"scala"},
    Entry{u"zig", u"zig"},
    Entry{u"ml", u"ocaml"}, Entry{u"mli", u"ocaml"},
    Entry{u"pl", u"perl"}, Entry{u"pm", u"perl"},
    Entry{u"jl", u"julia"},
    Entry{u"r", u"r"},
    Entry{u"tf", u"terraform"}, Entry{u"tfvars", u"terraform"},
    Entry{u"gradle", u"gradle"},
    Entry{u"ps1", u"powershell"}, Entry{u"psm1", u"powershell"},
    Entry{u"mk", u"makefile"},
    Entry{u"sql", u"database"}, Entry{u"sqlite", u"database"}, Entry{u"db", u"database"},
    Entry{u"csv", u"table"}, Entry{u"tsv", u"table"}, Entry{u"xlsx", u"table"}, Entry{u"xls", u"table"},
    Entry{u"numbers", u"table"}, Entry{u"ods", u"table"},
    Entry{u"lock", u"lock"}, Entry{u"resolved", u"lock"},
    Entry{u"log", u"log"},
    Entry{u"zip", u"zip"}, Entry{u"gz", u"zip"}, Entry{u"tar", u"zip"}, Entry{u"tgz", u"zip"}, Entry{u"7z", u"zip"},
    Entry{u"rar", u"zip"},
    Entry{u"ttf", u"font"}, Entry{u"otf", u"font"}, Entry{u"woff", u"font"}, Entry{u"woff2", u"font"},
    Entry{u"mp4", u"video"}, Entry{u"mov", u"video"}, Entry{u"webm", u"video"}, Entry{u"mkv", u"video"},
    Entry{u"mp3", u"audio"}, Entry{u"wav", u"audio"}, Entry{u"aac", u"audio"}, Entry{u"m4a", u"audio"},
    Entry{u"flac", u"audio"},
    Entry{u"txt", u"document"}, Entry{u"rtf", u"document"},
    Entry{u"pbxproj", u"settings"}, Entry{u"xcconfig", u"settings"}, Entry{u"xcscheme", u"settings"},
    Entry{u"ini", u"settings"}, Entry{u"conf", u"settings"}, Entry{u"cfg", u"settings"},
};

// Walks the table from the start and returns the icon of the first equal key, so a later duplicate
// key would never be reached. The table's length is a template parameter, which lets one function
// serve tables of different sizes.
template <size_t N>
std::optional<QString> find(const std::array<Entry, N>& table, QStringView key)
{
    for (const Entry& entry : table) {
        if (key == QStringView(entry.first))
            return QString::fromUtf16(entry.second);
    }
    return std::nullopt;
}

// The last path component.
QString lastComponent(const QString& path)
{
    // Trailing slashes go first, so "src/app.ts/" gives "app.ts" and not an empty name. The size
    // check keeps a lone "/" from being chopped; it then yields an empty component, which matches
    // nothing.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

// The text after the last full stop; empty without one, or when the only one leads the name.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both no full stop (-1) and a leading one (0): ".bashrc" has no extension, while
    // ".env.local" has "local". A name that ends in a full stop also comes out empty, through
    // mid().
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

} // namespace

void FileIconImage::paint(QPainter& painter, const QRectF& box) const { m_renderer->render(&painter, box); }

QSize FileIconImage::defaultSize() const { return m_renderer->defaultSize(); }

// Returns nothing for a name that no rule knows; the choice of a fallback is left to the caller.
// The file itself is never opened, so the name need not belong to an existing file.
std::optional<QString> FileIcon::iconName(const QString& name)
{
    const QString last = lastComponent(name).toLower();
    // Whole names come first because a later rule would answer differently for some:
    // "package-lock.json" is a lock here but json by its extension, and "cmakelists.txt" would be
    // a document.
    if (auto exact = find(exactNames, last))
        return exact;
    // tsconfig*.json only; other tsconfig names go on to the extension.
    if (last.startsWith(u"tsconfig") && last.endsWith(u".json"))
        return QStringLiteral("tsconfig");
    // Has to run before the extension lookup, or "vite.config.ts" would get the typescript icon
    // instead of vite.
    for (const Entry& prefix : prefixes) {
        if (last.startsWith(QStringView(prefix.first)))
            return QString::fromUtf16(prefix.second);
    }
    const QString extension = extensionOf(last);
    if (extension.isEmpty())
        return std::nullopt;
    return find(extensions, extension);
}

std::optional<FileIconImage> FileIcon::image(const QString& name) { return FileIconCache::shared().image(name); }

// Lists each icon name iconName() can return, once, in the order of first appearance. A new rule
// written in code rather than in a table must be added here by hand, as tsconfig is. The list is
// built on the first call and then kept.
const QStringList& FileIcon::allIconNames()
{
    static const QStringList names = [] {
        QStringList all;
        auto add = [&all](const auto& table) {
            for (const Entry& entry : table) {
                const QString icon = QString::fromUtf16(entry.second);
                // Many keys share an icon, such as the several lock files, so repeats are dropped.
                if (!all.contains(icon))
                    all.append(icon);
            }
        };
        add(exactNames);
        all.append(QStringLiteral("tsconfig"));
        add(prefixes);
        add(extensions);
        return all;
    }();
    return names;
}

// The icon name goes into the path unchanged: "rust" becomes ":/fi-rust.svg", a path in Qt's
// resource system. An icon name added to a table therefore needs a resource named to match.
QString FileIcon::resourcePath(const QString& iconName) { return QStringLiteral(":/fi-%1.svg").arg(iconName); }

FileIconCache::FileIconCache(Reader reader) : m_reader(std::move(reader)) {}

// Works by icon name, not file name, so "a.yml" and "b.yaml" share one entry and the SVG is parsed
// once. An icon name ends up either in m_cache or in m_missing, and the reader runs only while it
// is in neither.
std::optional<FileIconImage> FileIconCache::image(const QString& fileName)
{
    const auto name = FileIcon::iconName(fileName);
    if (!name)
        return std::nullopt;
    const auto cached = m_cache.constFind(*name);
    if (cached != m_cache.cend())
        return *cached;
    // An earlier failure is final for this cache: the reader is not asked again, which spares a
    // repeated read whenever such a file is shown.
    if (m_missing.contains(*name))
        return std::nullopt;
    if (const auto bytes = m_reader(*name)) {
        auto renderer = std::make_shared<QSvgRenderer>(*bytes);
        // Bytes that are not a valid SVG fall through to the same end as a failed read.
        if (renderer->isValid()) {
            const FileIconImage image(std::move(renderer));
            m_cache.insert(*name, image);
            return image;
        }
    }
    m_missing.insert(*name);
    return std::nullopt;
}

// Created on first use and kept until the program ends. Its reader takes the bytes from the
// application's resources; a cache built with another reader can take them from elsewhere.
FileIconCache& FileIconCache::shared()
{
    static FileIconCache cache([](const QString& iconName) -> std::optional<QByteArray> {
        QFile file(FileIcon::resourcePath(iconName));
        // A file that cannot be opened gives no value rather than empty bytes, so image() records
        // it as missing without trying to parse it.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
    return cache;
}

} // namespace wexly
