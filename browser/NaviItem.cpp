#include "browser/NaviItem.h"

const QString kIconKey = QStringLiteral("icon");
const QString kNameKey = QStringLiteral("name");
const QString kFilePath = QStringLiteral("path");
const QString kReadOnlyKey = QStringLiteral("readOnly");
const QString kAddressKey = QStringLiteral("address");
