import { useState } from "react";

import { useGlossario } from "../kit/page_caches";

// The "?" beside a measure that explains it from the glossary.
export function AjudaDaMedida({ medida }: { medida: string }) {
  const glossario = useGlossario();
  const [aberta, setAberta] = useState(false);
  const entrada = glossario?.get(medida);
  if (!entrada) return null;
  const nome = `O que é ${entrada.title}`;
  return (
    <span className="ajuda-medida">
      <button
        type="button"
        className="botao-ajuda"
        title={nome}
        aria-label={nome}
        aria-expanded={aberta}
        onClick={() => setAberta((a) => !a)}
      >
        ?
      </button>
      {aberta && (
        <span className="balao-ajuda" role="note">
          <strong>{entrada.title}</strong>
          <span>{entrada.what}</span>
          <span>{entrada.reading}</span>
          {entrada.source && <small>{entrada.source}</small>}
        </span>
      )}
    </span>
  );
}
