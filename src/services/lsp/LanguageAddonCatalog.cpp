// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageAddonCatalog.h"

#include "services/lsp/LanguageRuntime.h"

#include <QtCore/QFile>

#include <cmath>

namespace wexly {

namespace {

// Decoding stops at the first fault; every reader answers false once `ok` is false.
struct CatalogReader {
    // Goes from true to false and never back. Readers that meet a fault clear it and hand back a
    // placeholder, so one reader serves one decode, which tests the flag after each add-on.
    bool ok = true;

    // An explicit null counts as a missing key: "grammar": null is accepted like no grammar at
    // all, while "id": null fails like no id. The pointer leads into the object and is good only
    // while that object lives unchanged.
    const JSONValue* member(const JSONObject& object, QStringView key)
    {
        const JSONValue* value = object.find(key);
        return value && !value->isNull() ? value : nullptr;
    }
    QString string(const JSONObject& object, QStringView key)
    {
        const JSONValue* value = member(object, key);
        if (!value || !value->isString()) {
            ok = false;
            return {};
        }
        return value->string();
    }
    // A missing key gives nothing and leaves `ok` alone; a value of another type is a fault, not
    // an absence.
    std::optional<QString> optionalString(const JSONObject& object, QStringView key)
    {
        const JSONValue* value = member(object, key);
        if (!value)
            return std::nullopt;
        if (!value->isString())
            ok = false;
        return value->string();
    }
    // An empty array is valid, but a single item that is not a string voids the whole list. Null
    // is allowed as input, so the result of member can be passed straight in.
    QStringList strings(const JSONValue* value)
    {
        if (!value || !value->isArray()) {
            ok = false;
            return {};
        }
        QStringList list;
        for (const JSONValue& item : value->array()) {
            if (!item.isString()) {
                ok = false;
                return {};
            }
            list.append(item.string());
        }
        return list;
    }
    QStringList strings(const JSONObject& object, QStringView key) { return strings(member(object, key)); }
    // Keeps a missing key apart from an empty array: the first gives nothing, the second an empty
    // list. The encoder relies on this to write back the same form.
    std::optional<QStringList> optionalStrings(const JSONObject& object, QStringView key)
    {
        const JSONValue* value = member(object, key);
        if (!value)
            return std::nullopt;
        return strings(value);
    }
    // Gives a pointer into the value, not a copy. Null means `ok` has just been cleared, so
    // callers must test it before use.
    const JSONObject* object(const JSONValue* value)
    {
        if (!value || !value->isObject()) {
            ok = false;
            return nullptr;
        }
        return &value->object();
    }
    const JSONArray* array(const JSONValue* value)
    {
        if (!value || !value->isArray()) {
            ok = false;
            return nullptr;
        }
        return &value->array();
    }

    LanguageAddon::Language language(const JSONValue& value)
    {
        LanguageAddon::Language language;
        const JSONObject* o = object(&value);
        if (!o)
            return language;
        language.id = string(*o, u"id");
        language.label = string(*o, u"label");
        language.extensions = strings(*o, u"extensions");
        language.filenames = optionalStrings(*o, u"filenames");
        language.grammar = optionalString(*o, u"grammar");
        return language;
    }

    // The npm and executable parts are read independently, so a server may have either, both or
    // neither. The arguments key is required even when there are none to pass; it is then an empty
    // array.
    LanguageAddon::Server server(const JSONValue& value)
    {
        LanguageAddon::Server server;
        const JSONObject* o = object(&value);
        if (!o)
            return server;
        server.id = string(*o, u"id");
        server.label = string(*o, u"label");
        server.languages = strings(*o, u"languages");
        if (const JSONValue* npm = member(*o, u"npm")) {
            if (const JSONObject* n = object(npm)) {
                server.npm = LanguageAddon::NPM{string(*n, u"package"), string(*n, u"version"),
                                                string(*n, u"script"), optionalStrings(*n, u"extra")};
            }
        }
        if (const JSONValue* executable = member(*o, u"executable")) {
            if (const JSONObject* e = object(executable))
                server.executable = LanguageAddon::Executable{string(*e, u"name"), string(*e, u"install")};
        }
        server.arguments = strings(*o, u"arguments");
        // Must be an object, but its contents are taken as they are, without looking at any key
        // inside.
        if (const JSONValue* options = member(*o, u"initializationOptions")) {
            if (const JSONObject* opts = object(options))
                server.initializationOptions = *opts;
        }
        return server;
    }

    LanguageAddon addon(const JSONValue& value)
    {
        LanguageAddon addon;
        const JSONObject* o = object(&value);
        if (!o)
            return addon;
        addon.id = string(*o, u"id");
        addon.name = string(*o, u"name");
        addon.summary = string(*o, u"summary");
        addon.summaryEn = optionalString(*o, u"summaryEn");
        addon.publisher = string(*o, u"publisher");
        addon.homepage = optionalString(*o, u"homepage");
        addon.license = optionalString(*o, u"license");
        if (const JSONValue* automatic = member(*o, u"automatic")) {
            if (!automatic->isBool())
                ok = false;
            addon.automatic = automatic->boolean();
        }
        // The list is set only when the key is present, so an add-on that leaves it out stays
        // distinct from one with an empty array. The servers below follow the same rule.
        if (const JSONValue* languages = member(*o, u"languages")) {
            QList<LanguageAddon::Language> list;
            if (const JSONArray* items = array(languages)) {
                for (const JSONValue& item : *items)
                    list.append(language(item));
            }
            addon.languages = list;
        }
        if (const JSONValue* servers = member(*o, u"servers")) {
            QList<LanguageAddon::Server> list;
            if (const JSONArray* items = array(servers)) {
                for (const JSONValue& item : *items)
                    list.append(server(item));
            }
            addon.servers = list;
        }
        return addon;
    }
};

// The static is made on first use, and returning a reference lets the setter assign through it.
std::optional<QString>& folderOverride()
{
    static std::optional<QString> folder;
    return folder;
}

// Needed beside the optional because an override may itself be empty, meaning there is no folder;
// the optional alone could not tell that from no override.
bool folderOverridden = false;

JSONValue strings(const QStringList& list)
{
    JSONArray array;
    for (const QString& item : list)
        array.append(item);
    return array;
}

} // namespace

// Collects what the servers list, not the languages the add-on declares. Servers listing a, b and
// b, c give the three ids a, b and c. Without servers the set is empty.
QSet<QString> LanguageAddon::languageIDs() const
{
    QSet<QString> ids;
    for (const Server& server : servers.value_or(QList<Server>{})) {
        for (const QString& language : server.languages)
            ids.insert(language);
    }
    return ids;
}

// Only an npm part counts; an add-on whose servers have just an executable answers false.
bool LanguageAddon::needsDownload() const
{
    for (const Server& server : servers.value_or(QList<Server>{})) {
        if (server.npm)
            return true;
    }
    return false;
}

// Add-on "foo" with server "bar" gives "addon.foo.bar".
QString LanguageAddon::serverSpecID(const Server& server) const
{
    return QStringLiteral("addon.") + id + u'.' + server.id;
}

// Hashes the JSON text of a catalog holding just this add-on, with the version fixed at 0 so that
// it adds no difference. A new field affects the hash only once encoded writes it. Each call
// encodes the whole add-on, so hashing is not cheap.
size_t qHash(const LanguageAddon& addon, size_t seed)
{
    LanguageAddonCatalog one{0, {addon}};
    return qHashMulti(seed, one.encoded());
}

std::optional<QString> LanguageAddonCatalog::bundledFolder()
{
    if (folderOverridden)
        return folderOverride();
    const std::optional<QString> resources = LanguageRuntime::resourceFolder();
    if (!resources)
        return std::nullopt;
    return *resources + QStringLiteral("/addons");
}

// The override stays on once set: passing nothing does not bring back the resource folder but
// makes bundledFolder report none, and bundled then gives a default catalog.
void LanguageAddonCatalog::setBundledFolderForTesting(const std::optional<QString>& folder)
{
    folderOverridden = true;
    folderOverride() = folder;
}

// A missing folder, an unreadable file and a faulty catalog all end in the same default catalog,
// so callers cannot tell them apart.
LanguageAddonCatalog LanguageAddonCatalog::bundled()
{
    const std::optional<QString> folder = bundledFolder();
    if (!folder)
        return {};
    QFile file(*folder + QStringLiteral("/catalog.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll()).value_or(LanguageAddonCatalog{});
}

// All or nothing: one faulty add-on rejects the whole catalog. Keys that no reader asks for are
// ignored, and encoding the result again drops them.
std::optional<LanguageAddonCatalog> LanguageAddonCatalog::decode(QByteArrayView json)
{
    const std::optional<JSONValue> parsed = JSONValue::parse(json);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    CatalogReader reader;
    LanguageAddonCatalog catalog;
    const JSONObject& top = parsed->object();
    const JSONValue* version = reader.member(top, u"version");
    // Accepts 2 and 2.0 but not 2.5. The bound also refuses infinity, which trunc leaves equal to
    // itself, and keeps the cast to qint64 below in range; NaN fails because it differs from
    // itself.
    if (!version || !version->isNumber() || std::trunc(version->number()) != version->number()
        || std::abs(version->number()) > 9.0e15)
        return std::nullopt;
    catalog.version = qint64(version->number());
    const JSONArray* addons = reader.array(reader.member(top, u"addons"));
    if (!addons)
        return std::nullopt;
    for (const JSONValue& item : *addons) {
        catalog.addons.append(reader.addon(item));
        // Checked after the append, which does no harm because the local catalog is dropped on
        // failure.
        if (!reader.ok)
            return std::nullopt;
    }
    return catalog;
}

// The counterpart of decode: required keys are written every time, optional ones only when set, so
// an absent value does not come back as null or an empty list. A field added to the reader must be
// added here too, or it is lost on writing.
QByteArray LanguageAddonCatalog::encoded() const
{
    JSONArray addonValues;
    for (const LanguageAddon& addon : addons) {
        JSONObject o{{QStringLiteral("id"), addon.id},
                     {QStringLiteral("name"), addon.name},
                     {QStringLiteral("summary"), addon.summary},
                     {QStringLiteral("publisher"), addon.publisher}};
        if (addon.summaryEn)
            o.insert(QStringLiteral("summaryEn"), *addon.summaryEn);
        if (addon.homepage)
            o.insert(QStringLiteral("homepage"), *addon.homepage);
        if (addon.license)
            o.insert(QStringLiteral("license"), *addon.license);
        // Tests whether the value is set, not whether it is true, so an explicit false is written
        // as well.
        if (addon.automatic)
            o.insert(QStringLiteral("automatic"), *addon.automatic);
        if (addon.languages) {
            JSONArray list;
            for (const LanguageAddon::Language& language : *addon.languages) {
                JSONObject l{{QStringLiteral("id"), language.id},
                             {QStringLiteral("label"), language.label},
                             {QStringLiteral("extensions"), strings(language.extensions)}};
                if (language.filenames)
                    l.insert(QStringLiteral("filenames"), strings(*language.filenames));
                if (language.grammar)
                    l.insert(QStringLiteral("grammar"), *language.grammar);
                list.append(l);
            }
            o.insert(QStringLiteral("languages"), list);
        }
        if (addon.servers) {
            JSONArray list;
            for (const LanguageAddon::Server& server : *addon.servers) {
                JSONObject s{{QStringLiteral("id"), server.id},
                             {QStringLiteral("label"), server.label},
                             {QStringLiteral("languages"), strings(server.languages)},
                             {QStringLiteral("arguments"), strings(server.arguments)}};
                if (server.npm) {
                    JSONObject n{{QStringLiteral("package"), server.npm->package},
                                 {QStringLiteral("version"), server.npm->version},
                                 {QStringLiteral("script"), server.npm->script}};
                    if (server.npm->extra)
                        n.insert(QStringLiteral("extra"), strings(*server.npm->extra));
                    s.insert(QStringLiteral("npm"), n);
                }
                if (server.executable) {
                    s.insert(QStringLiteral("executable"),
                             JSONObject{{QStringLiteral("name"), server.executable->name},
                                        {QStringLiteral("install"), server.executable->install}});
                }
                if (server.initializationOptions)
                    s.insert(QStringLiteral("initializationOptions"), *server.initializationOptions);
                list.append(s);
            }
            o.insert(QStringLiteral("servers"), list);
        }
        addonValues.append(o);
    }
    const JSONValue whole =
        JSONObject{{QStringLiteral("version"), JSONValue(version)}, {QStringLiteral("addons"), addonValues}};
    // A failed encoding shows only as empty bytes, with no separate error; qHash would then hash
    // those.
    return whole.encoded().value_or(QByteArray());
}

} // namespace wexly
