#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn at run time so that they stay sharp at any size: status icons of
// the message lists, folder icons, toolbar, side bar and launcher pictures.
class IconSet final
{
public:
    enum Id {
        // Status icons, by number as the lists use them.
        Status1 = 1, // received, unread
        Status2, // received, read
        Status3, // received, replied
        Status4, // outgoing, ordinary
        Status5, // forwarded
        Status6, // reply
        Status7, // timed (once; daily rows also show it)
        Status8, // timed daily
        Status10 = 10, // ordinary message ("免" column)
        Status11, // flash message
        Status17 = 17, // a message without a known state
        Status19 = 19, // WAP push
        // Folders.
        FolderInbox = 100,
        FolderPending,
        FolderQueue,
        FolderSent,
        FolderDeleted,
        // Toolbar.
        ToolDevice = 200,
        ToolSend,
        ToolStop,
        ToolNew,
        ToolDelete,
        ToolRevert,
        ToolReply,
        ToolForward,
        ToolCall,
        ToolAddContact,
        ToolIdentity,
        ToolLocation,
        ToolExport,
        ToolPrint,
        // Side bar.
        SideMessages = 300,
        SideContacts,
        SideAffairs,
        SideFunctions,
        SideQuit,
        // Launcher pages.
        LaunchAddressBook = 400,
        LaunchFindContact,
        LaunchNewContact,
        LaunchBirthday,
        LaunchMemoPending,
        LaunchMemoHistory,
        LaunchMemoNew,
        LaunchCalendar,
        LaunchPhrases,
        LaunchLocation,
        LaunchDial,
        LaunchAutoReply,
        // Small buttons and the rest.
        FullScreen = 500,
        StandardMode,
        Application,
        PreviousMonth,
        NextMonth,
        PreviousYear,
        NextYear,
        Operator,
        Lock,
        // Device states, by the driver's state code: disconnected, connected and idle, working.
        DeviceOff = 600,
        DeviceIdle,
        DeviceWorking,
        // The queue's mark on a message that devices are sending now.
        Sending = 610,
    };

    static QIcon icon(int id);
    static QPixmap pixmap(int id, int size);

private:
    IconSet() = delete;
};
