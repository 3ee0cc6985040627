// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorLanguageSupport.h"

namespace wexly {

bool EditorLanguageSupport::showRenameField(const QString& initial, std::function<void(const QString& name)> onSubmit)
{
    (void)initial;
    (void)onSubmit;
    return false;
}

bool EditorLanguageSupport::showFixMenu(const QList<LanguageServers::FixAction>& actions, int offset,
                                        std::function<void(const LanguageServers::FixAction& action)> onPick)
{
    (void)actions;
    (void)offset;
    (void)onPick;
    return false;
}

} // namespace wexly
