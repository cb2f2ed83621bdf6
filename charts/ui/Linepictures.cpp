/*
 * Draws the line samples for the chart dialogs' lists, all through LinePicture; an item's index
 * carries its meaning, index 0 of the width list being 1 pixel and an index of the style list
 * being the place in kStyles.
 */
#include "charts/ui/Linepictures.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

namespace {

const QSize kPictureSize(90, 12);

constexpr Qt::PenStyle kStyles[kPenStyleItems] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                  Qt::DashDotDotLine};

QIcon LinePicture(int width, Qt::PenStyle style)
{
    QPixmap picture(kPictureSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, width, style));
    painter.drawLine(4, kPictureSize.height() / 2, kPictureSize.width() - 4, kPictureSize.height() / 2);
    return QIcon(picture);
}

} // namespace

void FillLineWidthBox(QComboBox* box)
{
    box->clear();
    box->setIconSize(kPictureSize);
    for (int width = 1; width <= kLineWidthItems; ++width)
        box->addItem(LinePicture(width, Qt::SolidLine), QString());
}

void FillPenStyleBox(QComboBox* box)
{
    box->clear();
    box->setIconSize(kPictureSize);
    for (const Qt::PenStyle style : kStyles)
        box->addItem(LinePicture(1, style), QString());
}

QIcon LinePictureIcon(int picture)
{
    // The solid style is skipped, since picture 0 already shows it: 5 gives kStyles[1], the dash,
    // 8 gives kStyles[4], and 9 falls through to the thin solid line.
    if (picture >= kLineWidthItems && picture < kLineWidthItems + kPenStyleItems - 1)
        return LinePicture(1, kStyles[picture - kLineWidthItems + 1]);
    return LinePicture(picture >= 0 && picture < kLineWidthItems ? picture + 1 : 1, Qt::SolidLine);
}
