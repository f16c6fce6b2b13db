/*
 * Fixes the byte order of the container header by its AddMember calls and starts the numbers at 0,
 * which is no valid signature, so a writer has to fill them in.
 */
#include "film_container_header.h"

FilmContainerHeader::FilmContainerHeader() {
  signature1.Set(0);
  signature2.Set(0);
  containerVersion.Set(0);
  compressionLevel.Set(0);
  cipherKind.Set(0);
  contentKind.Set(0);
  reservedWord.Set(0);
  AddMember(&signature1);
  AddMember(&signature2);
  AddMember(&containerVersion);
  AddMember(&userBytes);
  AddMember(&compressionLevel);
  AddMember(&cipherKind);
  AddMember(&contentKind);
  AddMember(&reservedWord);
  AddMember(&keyCheck);
}

FilmContainerHeader::~FilmContainerHeader() {}
