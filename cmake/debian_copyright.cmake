# cmake -DNOTICES=FILE -DCOPYRIGHT=FILE -DTITLE=TEXT -DOWN=TEXT
#       -P debian_copyright.cmake
# The .deb's copyright file: the package's own copyright, then the notices
# of what its files link or compile in, as THIRD-PARTY-NOTICES gives them.
file(READ ${NOTICES} notices)
# The notices' own title and opening lines give way to ours.
string(FIND "${notices}" "\n== " first)
if(first GREATER -1)
  math(EXPR first "${first} + 1")
  string(SUBSTRING "${notices}" ${first} -1 notices)
endif()
file(WRITE ${COPYRIGHT} "${TITLE}

${OWN}

The files of this package link or compile in the components below; each
with the notices its authors ask to be passed on.

${notices}")
