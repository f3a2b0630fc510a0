/*
 * Defines the mock constructors and destructors out of line and explicitly instantiates the three
 * wrappers that mocks.h declares extern.
 */
#include "mocks.h"

namespace writer::test {

MockTransport::MockTransport() = default;
MockTransport::~MockTransport() = default;
MockIspProtocol::MockIspProtocol() = default;
MockIspProtocol::~MockIspProtocol() = default;

}  // namespace writer::test

template class ::testing::NiceMock<writer::test::MockTransport>;
template class ::testing::StrictMock<writer::test::MockTransport>;
template class ::testing::NiceMock<writer::test::MockIspProtocol>;
