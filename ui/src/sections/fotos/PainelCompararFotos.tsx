import { useState } from "react";

import { enderecoDoArquivo } from "../../bridge/bridge";
import { useComando } from "../../kit/command_hooks";
import { formatarDia } from "../../kit/dates";
import { Painel } from "../../widgets/Painel";
import { fotosDaVista, rotuloDaVista, TODAS, vistasPresentes } from "./photos";
import type { SessaoDeFotos } from "./types";

export const DICA_DOS_NOMES =
  "Nomeie as fotos com a data e a vista — “2024-01-15 frente.jpg” — para o app agrupar por consulta e " +
  "comparar a mesma vista. Sem data no nome, vale a data do arquivo.";

function Coluna({ sessao, vista }: { sessao: SessaoDeFotos | undefined; vista: string }) {
  const fotos = sessao ? fotosDaVista(sessao.photos, vista) : [];
  return (
    <div>
      <p className="nota">{sessao ? formatarDia(sessao.date) : "—"}</p>
      {fotos.length === 0 ? (
        <p className="pendente">Sem foto desta vista.</p>
      ) : (
        <div className="galeria">
          {fotos.map((f) => (
            <figure key={f.path} className="miniatura">
              <img loading="lazy" alt={f.name} src={enderecoDoArquivo(f.path)} />
              <figcaption>{f.view ? rotuloDaVista(f.view) : f.name}</figcaption>
            </figure>
          ))}
        </div>
      )}
    </div>
  );
}

// Two consultation days side by side, view by view.
export function PainelCompararFotos({ nome }: { nome: string }) {
  const { dados } = useComando<SessaoDeFotos[]>("sessoes_de_fotos", { nome });
  const [de, setDe] = useState<string | null>(null);
  const [ate, setAte] = useState<string | null>(null);
  const [vista, setVista] = useState<string>(TODAS);
  const sessoes = dados ?? [];
  if (sessoes.length < 2) return null;

  const diaDe = de ?? sessoes[sessoes.length - 1].date;
  const diaAte = ate ?? sessoes[0].date;
  const vistas = vistasPresentes(sessoes);
  const escolhaDoDia = (rotulo: string, valor: string, aoMudar: (d: string) => void) => (
    <label className="campo">
      <span>{rotulo}</span>
      <select value={valor} onChange={(e) => aoMudar(e.target.value)}>
        {sessoes.map((s) => (
          <option key={s.date} value={s.date}>
            {formatarDia(s.date)}
          </option>
        ))}
      </select>
    </label>
  );

  return (
    <Painel titulo="Comparar fotos" largo>
      <div className="escolha-datas">
        {escolhaDoDia("De", diaDe, setDe)}
        {escolhaDoDia("Até", diaAte, setAte)}
        {vistas.length > 0 && (
          <label className="campo">
            <span>Vista</span>
            <select value={vista} onChange={(e) => setVista(e.target.value)}>
              <option value={TODAS}>todas</option>
              {vistas.map((v) => (
                <option key={v} value={v}>
                  {rotuloDaVista(v)}
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
      <div className="duas-colunas">
        <Coluna sessao={sessoes.find((s) => s.date === diaDe)} vista={vista} />
        <Coluna sessao={sessoes.find((s) => s.date === diaAte)} vista={vista} />
      </div>
      <p className="rodape-tabela">{DICA_DOS_NOMES}</p>
    </Painel>
  );
}
