// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as the preferences file: every setting reads (its default where the file is damaged
// or mistyped), takes its value back by assignment, is written, and reads back the same.
#include "models/settings/AppSettings.h"
#include "models/settings/LegacyDefaults.h"
#include "services/platform/FakeClock.h"
#include "services/platform/FilePreferences.h"
#include "services/platform/Keychain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace preferences_fuzz {

using namespace wexly;

namespace {

// Names the file that testOneInput writes and the domain that FilePreferences opens; the two must
// agree for the fuzzed bytes to be read.
const QString domain = QStringLiteral("io.wexly.Wexly");
// Empty until initialize runs; testOneInput dereferences it without a check.
std::unique_ptr<QTemporaryDir> folder;
// Keychain is handed the address of this store, so it must outlive every input.
MemorySecretStore secrets;

// A snapshot of the settings that can be compared as a whole. A new setting needs a member here, a
// place in of() and a setter call in assignTo(); without them the round trip does not cover it.
struct Values {
    AppSettings::Provider provider;
    QString model, humanName, globalInstructions;
    PermissionMode permissionMode;
    bool connectsTypedCLI, showsAllRecords, minimap, tabs, detect, formatOnSave, suggests, confirmsPush, notifications,
        external, fetch, sideBySide;
    double fontSize;
    int tabWidth;
    // Unset is a third state beside true and false, and must survive the round trip as unset.
    std::optional<bool> wrap;
    SCMListStyle listStyle;
    GlassStyle glass;
    AppLanguage language;
    AppAppearance appearance;

    // The list is matched to the members by position. Twelve neighbouring members are bool, so
    // swapping two getters would still compile, and assignTo() would then write each value into
    // the other's setting.
    static Values of(const AppSettings& s)
    {
        return {s.provider(), s.model(), s.humanName(), s.globalInstructions(), s.permissionMode(), s.connectsTypedCLI(),
                s.showsAllRecords(), s.editorShowsMinimap(), s.editorIndentUsesTabs(), s.editorDetectIndentation(),
                s.editorFormatOnSave(), s.scmSuggestsMessages(), s.scmConfirmsPush(), s.notificationsEnabled(),
                s.allowsExternalTerminals(), s.languagesFetchAutomatically(), s.diffSideBySide(), s.editorFontSize(),
                s.editorTabWidth(), s.editorWrap(), s.scmListStyle(), s.glassStyle(), s.language(), s.appearance()};
    }
    void assignTo(AppSettings& s) const
    {
        s.setProvider(provider);
        s.setModel(model);
        s.setHumanName(humanName);
        s.setGlobalInstructions(globalInstructions);
        s.setPermissionMode(permissionMode);
        s.setConnectsTypedCLI(connectsTypedCLI);
        s.setShowsAllRecords(showsAllRecords);
        s.setEditorShowsMinimap(minimap);
        s.setEditorIndentUsesTabs(tabs);
        s.setEditorDetectIndentation(detect);
        s.setEditorFormatOnSave(formatOnSave);
        s.setScmSuggestsMessages(suggests);
        s.setScmConfirmsPush(confirmsPush);
        s.setNotificationsEnabled(notifications);
        s.setAllowsExternalTerminals(external);
        s.setLanguagesFetchAutomatically(fetch);
        s.setDiffSideBySide(sideBySide);
        s.setEditorFontSize(fontSize);
        s.setEditorTabWidth(tabWidth);
        s.setEditorWrap(wrap);
        s.setScmListStyle(listStyle);
        s.setGlassStyle(glass);
        s.setLanguage(language);
        s.setAppearance(appearance);
    }
    // Compares every member, the font size exactly. A NaN read from the file would differ even
    // from itself and abort the run.
    friend bool operator==(const Values&, const Values&) = default;
};

} // namespace

int initialize(int*, char***)
{
    // A memory-backed folder where there is one: every input is written and flushed.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // The X's are replaced by a unique suffix, so fuzzers running side by side do not share a
    // folder.
    folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/wexly-preferences-fuzz-XXXXXX"));
    Keychain::setStore(&secrets);
    LegacyDefaults::done = true; // no copy from an earlier identifier
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    // Files left by the previous input go first, hidden ones included, so each result depends on
    // its own bytes alone.
    QDir dir(folder->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    {
        // The inner scope closes the file, which puts the bytes in place before FilePreferences
        // opens it.
        QFile file(dir.filePath(domain + QStringLiteral(".json")));
        if (!file.open(QIODevice::WriteOnly))
            abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // Shared by both stores and never advanced, so no time passes between the assignments and
    // flush().
    FakeClock clock;
    Values read;
    {
        FilePreferences preferences(folder->path(), domain, &clock);
        AppSettings settings(preferences);
        read = Values::of(settings);
        read.assignTo(settings);
        // Catches a setter that alters what its own getter returned: a size read as 13 but stored
        // as 12 would stop here, before the disk is involved.
        if (!(Values::of(settings) == read))
            abort();
        preferences.flush();
        // The 24 assignments must reach the disk as exactly one write. None would mean that
        // nothing was saved, and more that they were not gathered.
        if (preferences.diskWriteCount() != 1)
            abort();
    }
    // Built after the first store is gone, so its values come from the file and not from the first
    // store's memory.
    FilePreferences written(folder->path(), domain, &clock);
    AppSettings back(written);
    if (!(Values::of(back) == read))
        abort();
    return 0;
}

} // namespace preferences_fuzz
