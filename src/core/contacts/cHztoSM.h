#pragma once

#include <QString>
#include <QStringView>

// Turns Chinese text into the upper-case first letters of its pinyin (张三 → ZS) with the table of
// SMb.dll: one character per two-byte GBK code, looked up by position, so a name costs one lookup
// per character. The program shares one loaded instance; an import may load its own.
class cHztoSM final
{
    Q_DISABLE_COPY_MOVE(cHztoSM)
public:
    static inline const QString FileName = QStringLiteral("SMb.dll");
    // What the window layer shows, once per failed load, with an OK button.
    static inline const QString LoadErrorTitle = QStringLiteral("发生错误");
    static inline const QString LoadErrorMessage
        = QStringLiteral("初始化“拼音首字母算法”失败，可能算法文件已损坏或被移除！(汉字已无法自动转换为拼音首字母)  "
                         "重新安装本程序将自动修复");

    cHztoSM() = default;

    // Reads the table (GBK text; the lines are joined without their breaks). False when the file
    // cannot be read: the table is then empty and LoadLibSuccess() false.
    bool LoadLibFile(const QString &LibFileName);
    bool LoadLibSuccess() const { return m_loadLibSuccess; }

    // The initial of the first character; a character without one comes back as itself.
    QString HZtoSM(const QString &text) const;
    // One character per input character; empty whatever the input while no table is loaded.
    QString HZtoSMEx(const QString &text) const;

    // Position (from 1) of a two-byte GBK code in the table.
    static int tablePosition(unsigned char lead, unsigned char trail) { return lead * 191 + trail - 24702; }

private:
    QString initialOf(QStringView character) const;

    QString m_initialsTable;
    bool m_loadLibSuccess = false;
};
