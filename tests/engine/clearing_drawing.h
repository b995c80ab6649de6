#pragma once

#include "engine_fixture.h"

#include <string>
#include <vector>

namespace enginetest {

// The tests' drawing, noting the path of each loaded picture given to ClearDib.
class ClearingDrawing : public TestDrawing {
public:
    void ClearDib(QVCDibHandle* dib) override {
        if (const TestPicture* picture = PictureOf(dib)) m_Cleared.push_back(picture->m_Path);
        TestDrawing::ClearDib(dib);
    }
    std::vector<std::string> m_Cleared;
};

} // namespace enginetest
