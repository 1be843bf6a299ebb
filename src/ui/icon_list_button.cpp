#include "ui/icon_list_button.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include "ui/icon_list.h"
#include "ui/logic/icon_strip_geometry.h"

namespace tallowmere::ui {

CIconListButton::CIconListButton(QWidget* parent) : QAbstractButton(parent) {}

CIconListButton::~CIconListButton() = default;

void CIconListButton::SetIconList(int strip) {
    strip_ = strip;
    updateGeometry();
    update();
}

void CIconListButton::SetImages(int normal, int pressed) {
    normal_ = normal;
    pressed_ = pressed;
    update();
}

QSize CIconListButton::sizeHint() const {
    const CIconList* list = SharedIconList(strip_);
    if (list == nullptr || list->ImageWidth() <= 0)
        return QAbstractButton::sizeHint();
    return {list->ImageWidth(), list->ImageHeight()};
}

void CIconListButton::paintEvent(QPaintEvent*) {
    const CIconList* list = SharedIconList(strip_);
    if (list == nullptr)
        return;
    QPainter painter(this);
    if (isEnabled()) {
        list->Draw(painter, isDown() ? pressed_ : normal_, rect());
        return;
    }
    // The face is all there is to draw: a disabled button shows it greyed,
    // as the style greys icons, so that a click that does nothing does not
    // look as if it should.
    const QImage face = list->ImageAt(normal_);
    if (face.isNull())
        return;
    QStyleOption option;
    option.initFrom(this);
    const QPixmap greyed =
        style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(face), &option);
    const IconPoint at =
        CentredOrigin(0, 0, width(), height(), list->ImageWidth(), list->ImageHeight());
    painter.drawPixmap(at.x, at.y, greyed);
}

}  // namespace tallowmere::ui
