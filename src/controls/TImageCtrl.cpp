/*
 * Keeps a frame's bitmap and signals only when a written bitmap differs.
 */
#include "controls/TImageCtrl.h"

TImageCtrl::TImageCtrl(QObject* owner)
    : QObject(owner)
{
}

TImageCtrl::~TImageCtrl() = default;

void TImageCtrl::setBmp(const QImage& bmp)
{
    if (bmp == m_bmp)
        return;
    m_bmp = bmp;
    emit bmpChanged();
}
