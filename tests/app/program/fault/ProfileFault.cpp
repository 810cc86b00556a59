// A fault of the program planted into Meltra's profile code for a test, loaded with LD_PRELOAD.
// The measurement window's profile is the only one that names the item "frequency_fract": the
// first time it is written (the window's first undo state, while the window opens) the planted
// code clicks the window's check box "Фильтр" as a user would, once the event loop runs; every
// later time (the undo state that click takes, in the check box's slot) setting that attribute
// throws std::out_of_range, as an index past the end would. Every other attribute is set by
// libxml2's own function.
#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <libxml/tree.h>

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

namespace {

void ClickTheFilterBox()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QCheckBox*>(widget); box && box->objectName() == "chb_use_filter")
            box->click();
}

} // namespace

extern "C" xmlAttrPtr xmlSetProp(xmlNodePtr node, const xmlChar* name, const xmlChar* value)
{
    static bool clicked = false;
    if (value && std::strcmp(reinterpret_cast<const char*>(value), "frequency_fract") == 0) {
        if (clicked)
            throw std::out_of_range("vector::_M_range_check: __n (which is 7) >= this->size() (which is 7)");
        clicked = true;
        QTimer::singleShot(500, qApp, &ClickTheFilterBox);
    }
    using SetProp = xmlAttrPtr (*)(xmlNodePtr, const xmlChar*, const xmlChar*);
    static const auto next = reinterpret_cast<SetProp>(::dlsym(RTLD_NEXT, "xmlSetProp"));
    return next(node, name, value);
}
