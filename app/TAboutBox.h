#pragma once
// The about box "О программе K5T": the program's name, version, build date, legal notice and
// web address. Borderless and on top; fades in each time it is shown (the blend value rises by
// 10 every 10 ms tick from 0 until it reaches 210, of 255); a click anywhere but on the web
// address closes it; the address opens our web site in the desktop's browser. Created once at
// start-up and shown modally. GUI thread only.
#include <QDialog>
#include <QTimer>

#include <map>
#include <string>

class QLabel;

// The program's version information (the values the build gives the program).
class CProgramInfo {
public:
    // Loads the values; false when there are none.
    bool Read();
    // The value of a key such as "FileDescription", "FileVersion" or "LegalCopyright"; empty
    // when missing.
    std::string Get(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

class TAboutBox : public QDialog {
public:
    // Our web site.
    static const char* const WebAddress;

    explicit TAboutBox(QWidget* owner = nullptr);
    int BlendValue() const { return blend_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    void SetBlend(int value);
    void SetWebLook(bool hovered);

    QTimer Timer1;
    int blend_ = 0;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* LabelDate;
    QLabel* Copyright;
    QLabel* LabelWeb;
};
