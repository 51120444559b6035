#include "app/Startup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvica-sms"));
    QApplication::setApplicationDisplayName(Startup::ApplicationTitle);

    Startup startup(QApplication::arguments());
    switch (startup.run()) {
    case Startup::Outcome::Ready:
        break;
    case Startup::Outcome::AlreadyRunning:
        QMessageBox::warning(nullptr, QStringLiteral("提示信息"), startup.message());
        return 0;
    case Startup::Outcome::FolderError:
    case Startup::Outcome::DatabaseError:
        QMessageBox::critical(nullptr, QStringLiteral("发生错误"), startup.message());
        return 1;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("FrmMain"));
    window.setWindowTitle(Startup::ApplicationTitle);
    auto *label = new QLabel(QStringLiteral("数据文件夹：%1").arg(startup.folder().path()), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 560);
    window.show();
    return QApplication::exec();
}
