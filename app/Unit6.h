#pragma once
// The About box: the logo, the product's name, the version and what is new
// in it. Nothing in it changes while the program runs.

#include <QWidget>

#include <memory>

namespace Ui {
class TForm6;
}

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;

private:
    std::unique_ptr<Ui::TForm6> ui;
};

extern TForm6 *Form6;
