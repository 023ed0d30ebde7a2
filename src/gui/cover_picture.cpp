#include "gui/cover_picture.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Far beyond any cover, far below what hurts.
constexpr int kMaxSide = 4000;
constexpr int kAllocationLimitMb = 64;

} // namespace

QImage CoverPictureOf(const QByteArray& bytes, const QSize& box)
{
    if (bytes.isEmpty() || box.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    // Unpacked straight to the size shown: a large picture never lies in
    // memory whole.
    if (size.width() > box.width() || size.height() > box.height())
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
