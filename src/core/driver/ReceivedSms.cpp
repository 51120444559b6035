/*
 * Joins the separately read date and time into one local time stamp.
 */
#include "ReceivedSms.h"

QDateTime ReceivedSms::timeStamp() const
{
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::LocalTime);
}
