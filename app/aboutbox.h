#pragma once
// The About box: the logo, the product's name, the version and what is new
// in it. Nothing in it changes while the program runs; its pictures and
// texts are made when it is first shown.

#include "ui/lazyform.h"

#include <memory>

namespace Ui {
class AboutBox;
class AboutBoxWindow;
}

class AboutBox : public LazyForm {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);
    ~AboutBox() override;

protected:
    void buildControls() override;

private:
    std::unique_ptr<Ui::AboutBoxWindow> window;
    std::unique_ptr<Ui::AboutBox> ui;
};

extern AboutBox *Form6;
