// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/Project.h"

#include "domain/core/Uuid.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QUrl>

namespace wexly {

// Derives the paths of a project's data files from its root and converts projects, manifests and
// recent-project entries to and from JSON. Despite their names, the URL strings are plain paths;
// only the JSON form of a project holds a real file URL. Each decode mirrors its encode, and the
// manifest file has its own pair of text functions on top of them. The hash functions follow the
// field-wise equality of their types.
QString Project::tessaryURL() const
{
    return rootURL + QStringLiteral("/.tessary");
}

QString Project::boardsURL() const
{
    return tessaryURL() + QStringLiteral("/boards");
}

QString Project::manifestURL() const
{
    return tessaryURL() + QStringLiteral("/project.json");
}

QString Project::boardFileURL(const QUuid& boardID) const
{
    return boardsURL() + u'/' + uuidString(boardID) + QStringLiteral(".json");
}

size_t qHash(const Project& project, size_t seed) noexcept
{
    return qHash(project.rootURL, seed);
}

bool decode(JSONDecoder& d, const JSONValue& json, Project& out)
{
    JSONObjectReader r(d, json);
    QString url;
    // Returns early because the URL checks below need the text.
    if (!r.required(u"rootURL", url))
        return false;
    // A bare path such as "/work/app" parses as a valid URL but has no file scheme, so
    // isLocalFile() refuses it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return r.dataCorruptedAt(u"rootURL", QStringLiteral("ファイルの URL ではありません"));
    out.rootURL = parsed.toLocalFile();
    return true;
}

JSONValue encode(const JSONEncoder& e, const Project& project)
{
    JSONObjectWriter w(e);
    w.set(QStringLiteral("rootURL"), QUrl::fromLocalFile(project.rootURL).toString(QUrl::FullyEncoded));
    return w.finish();
}

QStringList ProjectManifest::defaultExcludedPatterns()
{
    return {QStringLiteral(".env"),         QStringLiteral(".env.*"),          QStringLiteral("**/node_modules/**"),
            QStringLiteral("*.p12"),        QStringLiteral("*.mobileprovision"), QStringLiteral("**/.git/**"),
            QStringLiteral("**/DerivedData/**"), QStringLiteral("**/.build/**")};
}

size_t qHash(const ProjectManifest& manifest, size_t seed) noexcept
{
    seed = qHashRange(manifest.boardOrder.begin(), manifest.boardOrder.end(), seed);
    // has_value() is hashed beside the fallback value so that no board and a null id give
    // different input to the hash. The same flag tells an absent alwaysAllowed from an empty list,
    // which adds no elements in the loop below.
    seed = qHashMulti(seed, manifest.lastBoardID.value_or(QUuid()), manifest.lastBoardID.has_value(),
                      manifest.instructions, manifest.excludedPatterns, manifest.alwaysAllowed.has_value());
    if (manifest.alwaysAllowed) {
        for (const PermissionCategory category : *manifest.alwaysAllowed)
            seed = qHashMulti(seed, int(category));
    }
    return seed;
}

bool decode(JSONDecoder& d, const JSONValue& json, ProjectManifest& out)
{
    JSONObjectReader r(d, json);
    r.required(u"boardOrder", out.boardOrder);
    r.optional(u"lastBoardID", out.lastBoardID);
    r.required(u"instructions", out.instructions);
    // The stored list replaces the default patterns and is not merged with them. The assignment
    // runs even when the read failed, so out is meaningful only if the function returns true.
    QList<QString> patterns;
    r.required(u"excludedPatterns", patterns);
    out.excludedPatterns = patterns;
    r.optional(u"alwaysAllowed", out.alwaysAllowed);
    return r.ok();
}

// Since alwaysAllowed is left out, a manifest that has it does not compare equal to itself after
// encoding and decoding.
JSONValue encode(const JSONEncoder& e, const ProjectManifest& manifest)
{
    JSONObjectWriter w(e);
    w.set(QStringLiteral("boardOrder"), manifest.boardOrder);
    w.setIfPresent(QStringLiteral("lastBoardID"), manifest.lastBoardID);
    w.set(QStringLiteral("instructions"), manifest.instructions);
    w.set(QStringLiteral("excludedPatterns"), QList<QString>(manifest.excludedPatterns));
    return w.finish();
}

// Takes the manifest by value, so the reset touches only this copy. encode() skips the field as
// well; the reset keeps it out of the file even if encode() came to write it.
std::optional<QByteArray> manifestFileText(ProjectManifest manifest)
{
    manifest.alwaysAllowed.reset();
    return encode(JSONEncoder(), manifest).encoded(true);
}

// Unparsable text gives dataCorrupted with an empty path; parsed JSON of the wrong shape gives the
// decoder's own error.
Expected<ProjectManifest, DecodingError> readManifest(QByteArrayView utf8)
{
    const std::optional<JSONValue> json = JSONValue::parse(utf8);
    if (!json)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    return decodeJSON<ProjectManifest>(*json);
}

// Hash and equality cover all fields although id() is the path alone: the same path with a newer
// lastOpened is a different element in a QSet. Look entries up by path to find a project again.
size_t qHash(const RecentProject& project, size_t seed) noexcept
{
    return qHashMulti(seed, project.path, project.lastOpened, project.lastBoardName.value_or(QString()),
                      project.lastBoardName.has_value());
}

bool decode(JSONDecoder& d, const JSONValue& json, RecentProject& out)
{
    JSONObjectReader r(d, json);
    r.required(u"path", out.path);
    r.required(u"lastOpened", out.lastOpened);
    r.optional(u"lastBoardName", out.lastBoardName);
    return r.ok();
}

JSONValue encode(const JSONEncoder& e, const RecentProject& project)
{
    JSONObjectWriter w(e);
    w.set(QStringLiteral("path"), project.path);
    w.set(QStringLiteral("lastOpened"), project.lastOpened);
    w.setIfPresent(QStringLiteral("lastBoardName"), project.lastBoardName);
    return w.finish();
}

} // namespace wexly
