#pragma once
// The metadata dialog: the texts and switches that the New command puts
// into the head of every new page, kept in _mds.conf.

#include "platform/inifile.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TForm2;
}

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

public Q_SLOTS:
    void FormCreate();
    void Button1Click();
    void Button2Click();

private:
    void fitToFont();

    std::unique_ptr<Ui::TForm2> ui;
    // The settings file of the data directory at creation, for the dialog's
    // whole life, even when New later reads another directory's file.
    IniFile m_settings{QString()};
};

extern TForm2 *Form2;
