#pragma once
// The About box: the logo, the product's name, the version and what is new
// in it. Nothing in it changes while the program runs; its pictures and
// texts are made when it is first shown.

#include "app/lazyform.h"

#include <memory>

namespace Ui {
class TForm6;
class TForm6Window;
}

class TForm6 : public LazyForm {
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;

protected:
    void buildControls() override;

private:
    std::unique_ptr<Ui::TForm6Window> window;
    std::unique_ptr<Ui::TForm6> ui;
};

extern TForm6 *Form6;
