#pragma once
// The About box: the logo, the product's name, the version and what is new
// in it. Nothing in it changes while the program runs; its pictures and
// texts are made when it is first shown.

#include "ui/lazyform.h"

#include <memory>

namespace Ui {
class AboutBox;
}

class AboutBox : public LazyForm {
    Q_OBJECT
public:
    AboutBox();
    ~AboutBox() override;

protected:
    void buildControls() override;

private:
    std::unique_ptr<Ui::AboutBox> ui;
};
