// The notice library (with its animation engine) is not part of the start-up script:
// sign-in shows no notice, so it loads with the first one, or with the viewport.
type Sileo = (typeof import("sileo"))["sileo"];
let library: Promise<Sileo> | undefined;
function loadSileo(): Promise<Sileo> {
  library ??= import("sileo").then((module) => module.sileo);
  return library;
}

// Notices raised in a row keep their order: each waits for the same load.
function withSileo(show: (sileo: Sileo) => unknown): void {
  void loadSileo().then(show);
}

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
  success: (notice) => withSileo((sileo) => sileo.success(options(notice))),
  error: (notice) => withSileo((sileo) => sileo.error(options(notice))),
  warning: (notice) => withSileo((sileo) => sileo.warning(options(notice))),
  info: (notice) => withSileo((sileo) => sileo.info(options(notice))),
  pending: (work, texts) => {
    // The caller gets `work` itself and handles its failure; the notice's copy of the
    // outcome must not count as a second, unhandled one.
    withSileo((sileo) =>
      sileo
        .promise(work, {
          loading: { title: texts.loading.title, description: texts.loading.description },
          success: (value) => options(resolve(texts.success, value)),
          error: (error) => options(resolve(texts.error, error)),
        })
        .catch(() => undefined),
    );
    return work;
  },
};
