/*
 * Connects the form's edits, labels and pictures to the views that the panel logic works with.
 * Panels with input fields keep their views in a base listed before qt_panel, so the views exist
 * before the edit_lab_pair objects take their addresses.
 */
#include "verification/qt/qt_panel.h"

#include <QFontMetrics>
#include <QLocale>

namespace verification_automation {

char system_decimal_separator()
{
    const QString point = QLocale::system().decimalPoint();
    // A comma is returned as it is; a separator outside ASCII, such as U+066B, becomes a point
    // because it does not fit the one-character result.
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

void qt_label_view::set_caption(const std::string& text)
{
    label->setText(QString::fromStdString(text));
    label->adjustSize();
}

int qt_label_view::caption_width() const
{
    // Measured from the text and font, so it does not depend on the label's current size.
    return label->fontMetrics().horizontalAdvance(label->text());
}

// this-> selects the view members; the bare names would be the widget parameters.
qt_one_inp_panel::qt_one_inp_panel(panel_host& host, QPlainTextEdit* memo, int page,
                                   QLineEdit* edit, QLabel* label)
    : one_inp_views(edit, label),
      qt_panel(host, memo, page,
               new edit_lab_pair<double>(&this->edit, &this->label, system_decimal_separator()))
{
}

clb_views::clb_views(const std::array<QLineEdit*, 5>& e, const std::array<QLabel*, 5>& l)
    : edits{qt_edit_view(e[0]), qt_edit_view(e[1]), qt_edit_view(e[2]), qt_edit_view(e[3]),
            qt_edit_view(e[4])},
      labels{qt_label_view(l[0]), qt_label_view(l[1]), qt_label_view(l[2]), qt_label_view(l[3]),
             qt_label_view(l[4])}
{
}

namespace {

// T is the type of the field's number: points and averaging are int, the others double.
template <class T>
edit_lab_pair<T>* input(qt_edit_view& edit, qt_label_view& label)
{
    return new edit_lab_pair<T>(&edit, &label, system_decimal_separator());
}

} // namespace

qt_clb_params_panel::qt_clb_params_panel(panel_host& host, QPlainTextEdit* memo, int page,
                                         const std::array<QLineEdit*, 5>& edits,
                                         const std::array<QLabel*, 5>& labels, QComboBox* channels)
    : clb_views(edits, labels),
      qt_panel(host, memo, page, input<double>(this->edits[0], this->labels[0]),
               input<double>(this->edits[1], this->labels[1]),
               input<int>(this->edits[2], this->labels[2]),
               input<double>(this->edits[3], this->labels[3]),
               input<int>(this->edits[4], this->labels[4])),
      channels(channels)
{
}

// A name that matches no image leaves the present picture in place.
void qt_pic_panel::set_picture(const std::string& image_name)
{
    if (image_name == image->objectName().toStdString())
        show_picture(own_picture);
    else if (QLabel* source = host.image(image_name))
        show_picture(source->pixmap());
}

void qt_pic_panel::show_picture(const QPixmap& picture)
{
    image->setPixmap(picture);
    // The label takes the picture's size, so pictures of different sizes are not cut off by the
    // previous one's.
    image->resize(picture.size());
}

} // namespace verification_automation
