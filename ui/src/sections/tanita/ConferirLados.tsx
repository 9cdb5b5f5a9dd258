import { valorOuTraco } from "../../kit/numbers";
import { Painel } from "../../widgets/Painel";
import { textoDosLados } from "./bioimpedance_texts";
import type { Measurement } from "./types";

// Right and left as the card's keys gave them, to compare with the scale's display.
export function ConferirLados({ exame }: { exame: Measurement }) {
  const linhas: [string, string, number | null | undefined, number | null | undefined][] = [
    ["Braço direito", "Fr / mr", exame.armRightFatPercent, exame.armRightMuscleKg],
    ["Braço esquerdo", "Fl / ml", exame.armLeftFatPercent, exame.armLeftMuscleKg],
    ["Perna direita", "FR / mR", exame.legRightFatPercent, exame.legRightMuscleKg],
    ["Perna esquerda", "FL / mL", exame.legLeftFatPercent, exame.legLeftMuscleKg],
  ];
  return (
    <Painel titulo="Conferir direita e esquerda">
      <p className="nota-curta">
        A balança mostra cada segmento no próprio visor depois da pesagem. Compare o que está aqui com o que aparece lá: se
        baterem, a leitura do cartão está certa; se estiverem trocados, é só avisar que o app corrige o mapeamento das chaves.
      </p>
      <table className="segmentos">
        <thead>
          <tr>
            <th>Segmento</th>
            <th>Chave no cartão</th>
            <th>Gordura</th>
            <th>Músculo</th>
          </tr>
        </thead>
        <tbody>
          {linhas.map(([rotulo, chave, gordura, musculo]) => (
            <tr key={rotulo}>
              <td>{rotulo}</td>
              <td>
                <code>{chave}</code>
              </td>
              <td className="num">{valorOuTraco(gordura, "%")}</td>
              <td className="num">{valorOuTraco(musculo, "kg")}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="diferenca-dos-lados">{textoDosLados(exame)}</p>
      <p className="rodape-tabela">
        No BC-601, depois da pesagem o visor percorre corpo todo, braço direito, braço esquerdo, perna direita e perna esquerda.
        Anote o músculo de uma perna no visor e compare com a linha correspondente aqui.
      </p>
    </Painel>
  );
}
