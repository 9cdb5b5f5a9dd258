import { useEffect, useState } from "react";

import { invocar } from "../../bridge/bridge";
import type { Template } from "../../bridge/types";
import { Painel } from "../../widgets/Painel";
import type { Gravar } from "./SecaoDeConfiguracoes";

// The plan templates offered as buttons in the consultation report. With
// none stored the factory ones are shown; saving an empty list offers them
// again.
export function PainelDosModelosDeConduta({ modelos, aoGravar }: { modelos: Template[]; aoGravar: Gravar }) {
  const [lista, setLista] = useState<Template[]>(modelos);
  const [deFabrica, setDeFabrica] = useState<Template[] | null>(null);

  // Every save hands a new list: start over from it.
  useEffect(() => {
    setLista(modelos);
    setDeFabrica(null);
    if (modelos.length > 0) return;
    let atual = true;
    invocar<Template[]>("modelos_de_conduta").then(
      (fabrica) => {
        if (!atual) return;
        setDeFabrica(fabrica);
        setLista(fabrica);
      },
      () => {
        if (atual) setLista([]);
      },
    );
    return () => {
      atual = false;
    };
  }, [modelos]);

  const referencia = modelos.length > 0 ? modelos : (deFabrica ?? []);
  const mudou = JSON.stringify(lista) !== JSON.stringify(referencia);
  const mudar = (i: number, parte: Partial<Template>) =>
    setLista((l) => l.map((m, j) => (j === i ? { ...m, ...parte } : m)));

  return (
    <Painel
      titulo="Modelos de conduta"
      acao={
        <span className="acoes-do-painel">
          <button type="button" className="secundario" onClick={() => setLista((l) => [...l, { name: "", text: "" }])}>
            Novo modelo
          </button>
          {mudou && (
            <button type="button" onClick={() => void aoGravar({ planTemplates: lista })}>
              Salvar
            </button>
          )}
        </span>
      }
    >
      <p className="nota">
        Aparecem como botões na conduta da consulta e entram no texto sem apagar o que já está escrito. Os que vêm de
        fábrica seguem as recomendações da diretriz alemã S2K 2024; edite à vontade. Modelo sem nome ou sem texto é
        descartado ao salvar.
      </p>
      <div className="lista-modelos">
        {lista.map((m, i) => (
          <div className="modelo" key={i}>
            <input placeholder="Nome do botão" value={m.name} onChange={(e) => mudar(i, { name: e.target.value })} />
            <textarea
              rows={2}
              placeholder="Texto que entra na conduta"
              value={m.text}
              onChange={(e) => mudar(i, { text: e.target.value })}
            />
            <button type="button" className="secundario" onClick={() => setLista((l) => l.filter((_, j) => j !== i))}>
              Remover
            </button>
          </div>
        ))}
      </div>
    </Painel>
  );
}
