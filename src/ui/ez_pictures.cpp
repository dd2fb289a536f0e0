// Background pictures of forms: loaded by name, painted over the client area at
// its size (vector pictures stay sharp at any scaling) and released with the
// form.
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include "ui/ez_internal.h"

namespace ez {

namespace {

// ":/pictures/<name>.svg" for "$name"; otherwise the file itself or the file
// in the image folder.
QString picturePath(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.startsWith('$'))
        return ":/pictures/" + trimmed.mid(1).toLower() + ".svg";
    if (QFileInfo(trimmed).isFile())
        return trimmed;
    const State& st = state();
    if (st.imageFolder.isEmpty())
        return trimmed;
    const QString folder =
        QDir::isAbsolutePath(st.imageFolder) ? st.imageFolder : qs(EZ_APPPATH()) + st.imageFolder;
    return QDir(folder).filePath(trimmed);
}

// The picture rendered at exactly this size; null when it cannot be read.
QPixmap renderPicture(const QString& path, QSize size) {
    QImageReader reader(path);
    reader.setScaledSize(size);
    const QImage image = reader.read();
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(
        image.size() == size ? image
                             : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

void ClientArea::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    Form* form = formBySerial(serial_);
    if (!form || form->backgroundPicture.isEmpty() || size().isEmpty())
        return;
    const QString path = picturePath(form->backgroundPicture);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (path != picturePath_ || pixels != picture_.size()) {
        picture_ = renderPicture(path, pixels);
        picture_.setDevicePixelRatio(ratio);
        picturePath_ = path;
    }
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
}

}  // namespace ez

using namespace ez;

void EZ_SETFORMPICTURE(const std::string& form, const std::string& picture) {
    Form* f = findForm(form);
    if (!f || !f->client)
        return;
    f->backgroundPicture = qs(picture);
    f->client->update();
}
