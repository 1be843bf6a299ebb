/*
 * Loads a grid of equal-sized icons from one bitmap, turns the mask colour transparent once, and
 * then copies or draws single cells by index. The geometry and mask are set before the bitmap
 * because the conversion in SetBitmap reads mask_. HasImage is the bounds check that ImageAt and
 * DrawAt run before they take a cell's origin from the geometry. The five shared lists live in one
 * function-local array that SetupIconList fills by index.
 */
#include "ui/icon_list.h"

#include <QPainter>
#include <QRect>
#include <array>

#include "ui/bitmap_drawing.h"
#include "ui/bitmaps.h"

namespace tallowmere::ui {

bool CIconList::Load(int bitmapId, int rows, int columns, int width, int height, int gap,
                     QColor mask) {
    // The bitmap is loaded after the geometry so that its conversion uses this call's mask colour,
    // not the previous one.
    SetGeometry(rows, columns, width, height, gap, mask);
    return LoadBitmap(bitmapId);
}

bool CIconList::LoadBitmap(int bitmapId) {
    bitmapId_ = bitmapId;
    SetBitmap(Bitmap(bitmapId));
    // A missing bitmap leaves image_ null, so HasImage fails for every index and every draw does
    // nothing.
    return !image_.isNull();
}

void CIconList::SetGeometry(int rows, int columns, int width, int height, int gap, QColor mask) {
    geometry_ = {rows, columns, width, height, gap};
    mask_ = mask;
}

void CIconList::SetBitmap(const QImage& strip) {
    // A null strip clears any earlier image instead of keeping it.
    if (strip.isNull()) {
        image_ = QImage();
        return;
    }
    image_ =
        WithTransparentColor(strip, mask_).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool CIconList::HasImage(int index) const {
    return !image_.isNull() && HoldsImage(geometry_, index, image_.width(), image_.height());
}

QImage CIconList::ImageAt(int index) const {
    if (!HasImage(index))
        return {};
    const IconPoint source = ImageOrigin(geometry_, index);
    return image_.copy(source.x, source.y, geometry_.width, geometry_.height);
}

void CIconList::DrawAt(QPainter& painter, int index, int x, int y) const {
    if (!HasImage(index))
        return;
    const IconPoint source = ImageOrigin(geometry_, index);
    painter.drawImage(QPoint(x, y), image_,
                      QRect(source.x, source.y, geometry_.width, geometry_.height));
}

void CIconList::Draw(QPainter& painter, int index, const QRect& rect) const {
    // The icon's own size is centred, and DrawAt checks the index, so an index outside the bitmap
    // still draws nothing here.
    const IconPoint at = CentredOrigin(rect.left(), rect.top(), rect.width(), rect.height(),
                                       geometry_.width, geometry_.height);
    DrawAt(painter, index, at.x, at.y);
}

CIconList* SharedIconList(int strip) {
    // The array is built on the first call and lasts for the program, so the returned pointers
    // stay valid.
    static std::array<CIconList, kSharedIconLists> strips;
    if (strip < 0 || strip >= kSharedIconLists)
        return nullptr;
    return &strips[static_cast<size_t>(strip)];
}

bool SetupIconList(int strip, int bitmapId, int rows, int columns, int width, int height, int gap,
                   QColor mask) {
    CIconList* list = SharedIconList(strip);
    // The && stops at a bad index, so Load runs only on a real list.
    return list != nullptr && list->Load(bitmapId, rows, columns, width, height, gap, mask);
}

}  // namespace tallowmere::ui
