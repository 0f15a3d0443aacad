/*
 * A pop-up strip of level choices, sized in twips converted to pixels, with a background picture
 * and one label per choice stacked top to bottom. The window filters its own labels' events; a
 * release on any of them closes it, and each close deletes the window.
 */
#include "devices/floating/FrmPerc.h"

#include "devices/host/PictureBox.h"
#include "shell/services/WindowUtils.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

// Kept outside any namespace, as Q_INIT_RESOURCE needs, and called before the background loads its
// resource path.
static void registerLevelResources() { Q_INIT_RESOURCE(level); }

namespace {
// Twips: each choice is 735 wide and 465 high, the next one 465 lower.
constexpr int ChoiceWidth = 735;
constexpr int ChoiceHeight = 465;
} // namespace

FrmPerc::FrmPerc(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmPerc"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);

    // At 15 twips per pixel this is 49 by 31 pixels, and the strip of eleven is 341 high.
    const int w = int(std::lround(ChoiceWidth / WindowUtils::twipsPerPixelX()));
    const int h = int(std::lround(ChoiceHeight / WindowUtils::twipsPerPixelY()));
    setFixedSize(w, h * Choices);

    registerLevelResources();
    auto *background = new PictureBox(this);
    background->setObjectName(QStringLiteral("Ifondo"));
    background->setGeometry(rect());
    background->setPicture(0, QStringLiteral(":/ombrix/level/level-strip.svg"));

    QFont small = font();
    small.setPointSizeF(7.5);
    small.setBold(true);
    for (int i = 0; i < Choices; ++i) {
        // i runs 0 to 10, so the labels read 100 % down to 0 % in steps of 10, each h pixels below
        // the last.
        auto *choice = new QLabel(QString::number(100 - 10 * i) + QLatin1Char('%'), this);
        choice->setObjectName(QStringLiteral("Lsel%1").arg(i));
        choice->setGeometry(0, i * h, w, h);
        choice->setAlignment(Qt::AlignCenter);
        choice->setFont(small);
        QPalette p = choice->palette();
        p.setColor(QPalette::WindowText, QColor(40, 40, 40));
        choice->setPalette(p);
        choice->installEventFilter(this);
        m_lsel.at(size_t(i)) = choice;
    }
}

bool FrmPerc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *choice = qobject_cast<QLabel *>(watched);
        // Only a release still inside the label closes the pop-up, so a press dragged off a choice
        // does nothing; the event then goes on to the label as usual.
        if (choice && choice->rect().contains(mouse->position().toPoint()))
            Lsel_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void FrmPerc::Lsel_Click() { close(); }

// Closed by a choice or by the window manager, the pop-up unloads; the next long press loads it.
void FrmPerc::closeEvent(QCloseEvent *event)
{
    event->accept();
    deleteLater();
}
