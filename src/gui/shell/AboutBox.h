#pragma once

#include <QDialog>

// "关于": the application title, its version and the maker's contact details.
class AboutBox final : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);
};
