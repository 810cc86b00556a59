#pragma once
// Small Qt-side helpers every program shares: UTF-8 text as a QString, naming a new object,
// setting a check box without running its handlers, the error box of a system error code, and
// the two-colour glyphs of the channel buttons. GUI thread only.
#include <QColor>
#include <QImage>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QCheckBox;

namespace components {

// UTF-8 text as a QString.
inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The object with its object name (the control's name profiles and tests find it by) set.
template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Sets the check box's state with its signals blocked meanwhile: no handler bound to it runs.
void SetCheckedSilently(QCheckBox& box, bool checked);

// The system's text for an error number (errno), "Неизвестная ошибка" when it has none.
std::string SystemErrorText(int code);
// An error box titled "Ошибка": the prefix followed by SystemErrorText(code).
void ShowSystemError(const std::string& prefix, int code);

// The tint of a glyph part: a pixel of the transparent colour becomes `tint` lightened by 220
// in each channel (at most 255); any other pixel has each channel multiplied by the tint's
// channel / 256. Fully transparent pixels stay transparent.
QImage TintImage(const QImage& image, QRgb transparent, QColor tint);

// A button glyph from an image list: image 0 as the base (its top-left pixel is the
// transparent colour), image 10 tinted with colour1 and image 11 with colour2 drawn over it,
// then image index + 1 on top. Pixels of the transparent colour in the result are made
// transparent. A list too short for the images asked for gives a null image.
QImage MakeButtonGlyph(const std::vector<QImage>& images, QColor colour1, QColor colour2, int index);

} // namespace components
