# The window folders' precompiled header is now one shared target that
# qm_module applies by itself (cmake/QuelmontShared.cmake); this file stays
# for CMakeLists.txt files that still include it before calling qm_gui_pch.
