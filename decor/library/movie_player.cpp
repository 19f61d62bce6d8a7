#include "decor/library/movie_player.h"

CMoviePlayerProxy::CMoviePlayerProxy(int kind) {
  SelectPlayer(kind == kMoviePlayerDefault ? kMoviePlayerNull : kind);
  // A kind that names no player still leaves the holder with one to forward to.
  if (!m_player) m_player = std::make_unique<CNullMoviePlayer>();
}

void CMoviePlayerProxy::SelectPlayer(int kind) {
  if (kind == kMoviePlayerDefault || kind == kMoviePlayerNull) {
    m_player = std::make_unique<CNullMoviePlayer>();
  }
}
