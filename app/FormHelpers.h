#pragma once
// Small builders the shell's dialogs share: named controls and the row of closing buttons.
#include <QHBoxLayout>
#include <QPushButton>

#include <initializer_list>

// A push button with its objectName; only a default button reacts to Enter.
inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption,
                                bool isDefault = false)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    return button;
}

// Buttons side by side at the right end of a row.
inline QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}
