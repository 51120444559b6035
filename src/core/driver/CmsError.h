#pragma once

// The "+CMS ERROR" numbers that the session answers in their own way; every other number is an
// ordinary failed piece (resent while resends are left, then failed). Numbers below 128 are the
// network's reasons, 128-255 the service centre's, 300 and above the modem's own.
enum class CmsError : int {
    TransferRejected = 21, // the network refuses the recipient: taken as an invalid number
    NetworkOutOfOrder = 38,
    InvalidMandatoryInformation = 96,
    CommandError = 166, // a service-centre command error
    CentreAddressUnknown = 330,
};

// What the session does with an error number.
enum class CmsHandling {
    InvalidNumber, // no resend: the message ends as an invalid number
    CentreFault, // resend while resends are left, then drop the device (the centre number is likely wrong)
    Failed, // resend while resends are left, then the message fails and the device stays
};

constexpr CmsHandling cmsHandling(int code)
{
    switch (CmsError(code)) {
    case CmsError::TransferRejected:
        return CmsHandling::InvalidNumber;
    case CmsError::NetworkOutOfOrder:
    case CmsError::InvalidMandatoryInformation:
    case CmsError::CommandError:
    case CmsError::CentreAddressUnknown:
        return CmsHandling::CentreFault;
    }
    return CmsHandling::Failed;
}
