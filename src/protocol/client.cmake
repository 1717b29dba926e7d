# The client side of the remote actions: libcurl for the transport, OpenSSL's
# TLS library to add a private server's authority to the trusted ones.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS SSL Crypto)
target_sources(corvane_core PRIVATE
  actionclient.cpp
  actionclients.cpp
)
target_link_libraries(corvane_core PUBLIC CURL::libcurl OpenSSL::SSL)
