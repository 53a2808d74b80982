// Dialogs from templates: controls placed in dialog units of the template's
// font, the default button on Enter, Cancel on Esc and the close box. The
// layer's modal loop decides when the dialog ends; nothing here closes it.
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "platform/dialog.h"
#include "platform/hosts/qt/qt_parts.h"
#include "platform/window.h"

namespace platform::qt {

namespace {

constexpr DWORD kStaticKind = 0x0F;  // SS_LEFT, SS_CENTER, SS_ICON, ...
constexpr DWORD kButtonKind = 0x0F;  // BS_PUSHBUTTON, BS_DEFPUSHBUTTON, ...

// The templates name "MS Sans Serif", which a Linux desktop seldom has; the
// nearest here is the desktop's sans font of the same size.
QFont DialogFont(const DialogView& view) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(view.pointSize > 0 ? view.pointSize : 8);
  return font;
}

}  // namespace

// Dialog units are measured on the average width of the letters: the font's
// own average width (often that of 'x') is narrower than running text, and
// the templates' texts are laid out for the letters.
double AverageCharWidth(const QFontMetrics& metrics) {
  static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return metrics.horizontalAdvance(kLetters) / 52.0;
}

TemplateDialog::TemplateDialog(HWND dialog, QWidget* owner) : QDialog(owner), hwnd_(dialog) {
  setObjectName(QStringLiteral("dialog"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowModality(Qt::ApplicationModal);
  DialogView view = DialogOf(dialog);
  instance_ = view.instance;
  Build(view);
  PlaceNear(owner, view);
}

void TemplateDialog::Build(const DialogView& view) {
  QFont font = DialogFont(view);
  setFont(font);
  QFontMetrics metrics(font);
  unitX_ = AverageCharWidth(metrics) / 4.0;
  unitY_ = metrics.height() / 8.0;
  templateSize_ = PixelRect(0, 0, view.cx, view.cy).size();
  ShowCaption(FromLayer(view.caption));
  for (const ControlView& c : view.controls) {
    QWidget* widget = MakeControl(c);
    if (widget == nullptr) continue;
    widget->installEventFilter(this);
    Control entry{c.hwnd, c.id, widget, qobject_cast<QLineEdit*>(widget), qobject_cast<QPushButton*>(widget)};
    controls_.push_back(entry);
  }
}

QRect TemplateDialog::PixelRect(int x, int y, int cx, int cy) const {
  auto px = [](int units, double unit) { return static_cast<int>(std::lround(units * unit)); };
  return QRect(px(x, unitX_), px(y, unitY_), px(cx, unitX_), px(cy, unitY_));
}

QWidget* TemplateDialog::MakeControl(const ControlView& c) {
  QRect r = PixelRect(c.x, c.y, c.cx, c.cy);
  if (c.className == "EDIT") {
    auto* edit = new QLineEdit(FromLayer(c.text), this);
    edit->setGeometry(r);
    edit->setFrame((c.style & WS_BORDER) != 0);
    edit->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    HWND control = c.hwnd;
    connect(edit, &QLineEdit::textChanged, this,
            [control](const QString& text) { HostSetControlText(control, PathToLayer(text)); });
    return edit;
  }
  if (c.className == "BUTTON") {
    auto* button = new QPushButton(FromLayer(c.text), this);
    button->setGeometry(r);
    // Enter is the dialog's to route (to the focused button or the default
    // one), so Qt's own default-button handling stays out of the way.
    button->setAutoDefault(false);
    bool isDefault = (c.style & kButtonKind) == BS_DEFPUSHBUTTON;
    button->setDefault(isDefault);
    if (isDefault) defaultId_ = c.id;
    button->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    int id = c.id;
    connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
    return button;
  }
  auto* label = new QLabel(this);
  if ((c.style & kStaticKind) == SS_ICON) {
    // An icon control takes the icon's own size, whatever the template says.
    QImage icon = IconImage(LoadIcon(instance_, c.text.c_str()));
    label->setPixmap(QPixmap::fromImage(icon));
    label->setGeometry(QRect(r.topLeft(), icon.isNull() ? r.size() : icon.size()));
    return label;
  }
  label->setText(FromLayer(c.text));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(((c.style & kStaticKind) == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  label->setGeometry(r);
  return label;
}

void TemplateDialog::PlaceNear(QWidget* owner, const DialogView& view) {
  auto* window = dynamic_cast<MainWindow*>(owner);
  if (window == nullptr || !window->isVisible()) return;  // the desktop places it
  // The template's position is counted from the owner's client area.
  QPoint at = window->client()->mapToGlobal(QPoint(0, 0)) + PixelRect(view.x, view.y, 0, 0).topLeft();
  if (QScreen* screen = window->screen()) {
    QRect room = screen->availableGeometry();
    at.setX(std::max(room.left(), std::min(at.x(), room.right() - width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - height())));
  }
  move(at);
}

void TemplateDialog::RefreshCaption() { ShowCaption(FromLayer(WindowTitle(hwnd_))); }

// The template's size, widened where the caption needs it: the controls keep
// their places, and the room added is at the right.
void TemplateDialog::ShowCaption(const QString& caption) {
  FittedCaption fitted = FitCaption(caption, parentWidget());
  setWindowTitle(fitted.text);
  setFixedSize(std::max(templateSize_.width(), fitted.width), templateSize_.height());
}

void TemplateDialog::RefreshControl(HWND control) {
  QWidget* widget = WidgetOf(control);
  QString text = FromLayer(WindowTitle(control));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != text) edit->setText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->pixmap().isNull()) label->setText(text);
  }
}

bool TemplateDialog::FocusControl(HWND control) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return false;
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
  return true;
}

QWidget* TemplateDialog::WidgetOf(HWND control) const {
  for (const Control& c : controls_)
    if (c.hwnd == control) return c.widget;
  return nullptr;
}

void TemplateDialog::Command(int id) {
  for (const Control& c : controls_)
    if (c.edit != nullptr) HostSetControlText(c.hwnd, PathToLayer(c.edit->text()));
  HostDialogCommand(hwnd_, id);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
    QDialog::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // A focused push button is the one Enter presses; otherwise the default.
      int id = defaultId_;
      for (const Control& c : controls_)
        if (c.button != nullptr && c.button->hasFocus()) id = c.id;
      Command(id);
      return;
    }
    case Qt::Key_Escape:
      Command(IDCANCEL);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// The close box and the system menu's Close reach the dialog as WM_CLOSE,
// which its default handling turns into Cancel.
void TemplateDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  HostClose(hwnd_);
}

void TemplateDialog::reject() { Command(IDCANCEL); }

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (const Control& c : controls_)
      if (c.widget == watched) HostSetFocus(c.hwnd);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace platform::qt
