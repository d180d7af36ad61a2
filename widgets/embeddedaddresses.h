#pragma once

#include <QtGlobal>

// The four bus address numbers that a widget's address-carrying signals pass on
// (properties `Address0` to `Address3`); stored only, all 0 at first.
class EmbeddedAddresses
{
public:
    uint address0() const { return addresses[0]; }
    uint address1() const { return addresses[1]; }
    uint address2() const { return addresses[2]; }
    uint address3() const { return addresses[3]; }
    void setAddress0(uint address) { addresses[0] = address; }
    void setAddress1(uint address) { addresses[1] = address; }
    void setAddress2(uint address) { addresses[2] = address; }
    void setAddress3(uint address) { addresses[3] = address; }

protected:
    EmbeddedAddresses() = default;
    ~EmbeddedAddresses() = default;

private:
    uint addresses[4] = {0, 0, 0, 0};
};
