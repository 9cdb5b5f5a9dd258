import { Fragment } from "react";

import { ATALHOS } from "./shortcuts";

// The list of shortcuts over everything; a click outside the box closes it.
export function AjudaDosAtalhos({ aoFechar }: { aoFechar: () => void }) {
  return (
    <div className="cortina" onClick={aoFechar}>
      <div
        className="ajuda-atalhos"
        role="dialog"
        aria-label="Atalhos de teclado"
        onClick={(e) => e.stopPropagation()}
      >
        <h2>Atalhos</h2>
        <dl>
          {ATALHOS.map((a) => (
            <Fragment key={a.descricao}>
              <dt>
                <kbd>{a.teclas}</kbd>
              </dt>
              <dd>{a.descricao}</dd>
            </Fragment>
          ))}
        </dl>
        <button type="button" className="secundario" onClick={aoFechar}>
          Fechar
        </button>
      </div>
    </div>
  );
}
