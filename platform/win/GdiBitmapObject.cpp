// A bitmap's held-back changes (open painters, a pending whole fill) and the one way to its pixels.
#include "platform/win/internal/GdiObjects.h"

void CBitmapObject::Assign(QImage newImage, int newBitsPixel, std::optional<QRgb> pendingFill)
{
    // A painter still open on the old image has to end before that image is replaced beneath it.
    gdi::releaseImage(&image);
    image = newImage.format() == QImage::Format_RGB32 ? std::move(newImage)
                                                      : newImage.convertToFormat(QImage::Format_RGB32);
    bitsPixel = newBitsPixel;
    uniform = pendingFill;
}

QImage& CBitmapObject::Pixels()
{
    gdi::releaseImage(&image);
    // The fill is written on first access and then forgotten, so two FillLater calls in a row cost
    // one write, with the later colour.
    if (uniform) {
        image.fill(*uniform);
        uniform.reset();
    }
    return image;
}

void CBitmapObject::FillLater(QRgb pixel)
{
    // Ending painters first keeps the order: their drawing lies under the fill.
    gdi::releaseImage(&image);
    uniform = pixel;
}

QImage* CDeviceContext::Pixels()
{
    if (windowImage != nullptr) {
        gdi::releaseImage(windowImage);
        return windowImage;
    }
    return bitmap != nullptr ? &bitmap->Pixels() : nullptr;
}
