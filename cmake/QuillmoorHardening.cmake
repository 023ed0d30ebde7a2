# The optimised builds are the ones people install (scripts/package,
# scripts/run): they get the protections Debian gives its own packages, so
# that an overflow in code that reads what servers send is stopped rather
# than exploited. Debug builds stay as they are: fortification needs
# optimisation and gets in the sanitizers' way.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(quillmoor_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
target_compile_options(quillmoor_options INTERFACE
  "$<${quillmoor_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
target_link_options(quillmoor_options INTERFACE
  "$<${quillmoor_optimised}:LINKER:-z,relro,-z,now>")
