import { sileo } from "sileo";

/** What a notice says: a short title and an optional detail line. */
export interface Notice {
  title: string;
  description?: string;
  /** A follow-up the user may take from the notice ("Cambiar carpeta"). */
  button?: { title: string; onClick: () => void };
}

/** Texts of a notice bound to a pending operation, one per stage. */
export interface PendingNotice<T> {
  loading: Notice;
  success: Notice | ((value: T) => Notice);
  error: Notice | ((error: unknown) => Notice);
}

/**
 * The page's transient notices. Every notice shares one slot (a new one replaces the one
 * on screen) and stays six seconds; the viewport that shows them lives in the signed-in
 * layout, and notices raised before it is shown wait for it.
 */
export interface Notices {
  success(notice: Notice): void;
  error(notice: Notice): void;
  warning(notice: Notice): void;
  info(notice: Notice): void;
  /** Shows a loading notice until `work` settles, then its outcome; answers `work`. */
  pending<T>(work: Promise<T>, texts: PendingNotice<T>): Promise<T>;
}

export const NOTICE_DURATION_MS = 6000;

// No notice carries an identity of its own: the library then files them all under its one
// default identity, which is what makes a new notice replace the one on screen.
function options(notice: Notice) {
  return {
    title: notice.title,
    description: notice.description,
    duration: NOTICE_DURATION_MS,
    ...(notice.button ? { button: notice.button } : {}),
  };
}

function resolve<V>(text: Notice | ((value: V) => Notice), value: V): Notice {
  return typeof text === "function" ? text(value) : text;
}

export const notices: Notices = {
  success: (notice) => void sileo.success(options(notice)),
  error: (notice) => void sileo.error(options(notice)),
  warning: (notice) => void sileo.warning(options(notice)),
  info: (notice) => void sileo.info(options(notice)),
  pending: (work, texts) =>
    sileo.promise(work, {
      loading: { title: texts.loading.title, description: texts.loading.description },
      success: (value) => options(resolve(texts.success, value)),
      error: (error) => options(resolve(texts.error, error)),
    }),
};
