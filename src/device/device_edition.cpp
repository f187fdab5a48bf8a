// The running edition's part for the device screens.
#include "device/device_edition.h"

const device_edition* running_device_edition = nullptr;
