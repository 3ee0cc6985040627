// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/SlidePictures.h"

namespace wexly {

SlidePictures::SlidePictures(QObject* parent) : QObject(parent) {}

SlidePictures::~SlidePictures() = default;

void SlidePictures::setSlideThumbVersion(qint64 value)
{
    if (m_slideThumbVersion == value)
        return;
    m_slideThumbVersion = value;
    emit slideThumbVersionChanged();
}

} // namespace wexly
