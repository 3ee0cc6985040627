// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Golden files (expected outputs kept beside the fixtures) are rewritten by their tests only
// when WEXLY_UPDATE_GOLDENS is 1, and never when CI is set, so that a golden test can always
// fail in CI. Read the difference before committing rewritten files.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace wexly::test {

inline bool updatingGoldens()
{
    return qEnvironmentVariableIntValue("WEXLY_UPDATE_GOLDENS") == 1 && !qEnvironmentVariableIsSet("CI");
}

// Replaces the golden file's contents; whether that worked.
inline bool writeGolden(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace wexly::test
