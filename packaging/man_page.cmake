# Makes lumtabra-cli's man page at build time: TEMPLATE with @PROJECT_VERSION@
# filled in and its line @LUMTABRA_OPTIONS@ replaced by what OPTIONS_TOOL
# prints (the entries made from the flag table), written to OUTPUT.
#   cmake -DTEMPLATE=... -DOUTPUT=... -DOPTIONS_TOOL=... -DPROJECT_VERSION=... -P man_page.cmake
execute_process(COMMAND ${OPTIONS_TOOL} OUTPUT_VARIABLE LUMTABRA_OPTIONS RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR LUMTABRA_OPTIONS STREQUAL "")
  message(FATAL_ERROR "${OPTIONS_TOOL} printed no man page options (status ${status})")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
