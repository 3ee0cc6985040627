// SPDX-License-Identifier: GPL-3.0-or-later
// The records a project keeps: manifest, version index, undo file, sessions file, tours and
// permissions. The first byte picks the reader; whatever reads must write text that reads
// again.

#include "domain/project/BoardFingerprint.h"
#include "domain/project/BoardVersion.h"
#include "domain/project/LocalRecords.h"
#include "domain/project/Project.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace project_records_fuzz {

using namespace wexly;

namespace {
// Aborts by itself rather than through assert, so the checks also hold in builds that define
// NDEBUG.
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

// The remainder picks the reader, so a first byte of 8 gives 2, the undo file. A single byte hands
// that reader an empty record. Input that a reader refuses ends the case without a check, except
// for the undo file, where the refusal itself is compared.
int testOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 6) {
    case 0:
        if (auto manifest = readManifest(input)) {
            // Cleared before writing, so the text is made from a manifest without this field.
            manifest->alwaysAllowed.reset();
            // The writer may return nothing; only text it did produce has to read again.
            if (const auto text = manifestFileText(*manifest))
                check(readManifest(*text).hasValue());
        }
        break;
    case 1:
        if (auto index = readVersionIndex(input)) {
            if (const auto text = versionIndexText(*index))
                check(readVersionIndex(*text).hasValue());
        }
        break;
    case 2: {
        // The direct reader agrees with the value-tree path.
        const auto reference = readUndoFileThroughValueTree(input);
        auto undo = readUndoFile(input);
        // Must come before the next line, which reads either both values or both errors and relies
        // on the two results agreeing.
        check(undo.hasValue() == reference.hasValue());
        check(undo ? *undo == *reference : undo.error() == reference.error());
        if (undo) {
            if (const auto text = undoFileText(*undo))
                check(readUndoFile(*text).hasValue());
            // Run on whatever was read, with no check on the outcome; it comes after the text was
            // written and read again.
            trimmedUndoFile(*undo, 4096);
        }
        break;
    }
    case 3:
        if (auto sessions = readSessionsFile(input)) {
            if (const auto text = sessionsFileText(*sessions))
                check(readSessionsFile(*text).hasValue());
        }
        break;
    case 4:
        if (auto tours = readSavedTours(input)) {
            if (const auto text = savedToursText(*tours))
                check(readSavedTours(*text).value().size() == tours->size());
        }
        break;
    default:
        if (auto categories = readPermissions(input)) {
            // The strictest round trip of the six: the permissions read back must equal the ones
            // written.
            if (const auto text = permissionsText(*categories))
                check(readPermissions(*text).value() == *categories);
        }
        break;
    }
    return 0;
}

} // namespace project_records_fuzz
